# Runs Debian's Orca for the screen-reader suite, its debug log (every word
# it speaks, with the event that made it speak) written to the file named.
#
#   python3 orca-session.py DEBUG-LOG
#
# The same start as /usr/bin/orca, less its check for another Orca of the
# same user anywhere on the machine (and the process name that check goes
# by): this one has a display, a bus and a speech server of its own, so the
# player's own screen reader neither stops it nor is stopped by it.
import sys

sys.path.insert(1, "/usr/lib/python3/dist-packages")

from orca import debug  # noqa: E402

debug.debugLevel = debug.LEVEL_ALL
debug.eventDebugLevel = debug.LEVEL_OFF
# Line by line, so that the log is up to date while the suite reads it.
debug.debugFile = open(sys.argv[1], "w", buffering=1)

from orca import orca  # noqa: E402

# Orca's settings are its defaults (key echo on, as a player has them
# first), but for its reading of a whole page as it loads: a key stops that
# reading, and the end of it takes the focus back from where the key put it.
orca.getSettingsManager().activate(None, {"sayAllOnLoad": False})
sys.exit(orca.main())
