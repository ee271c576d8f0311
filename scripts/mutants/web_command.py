#!/usr/bin/env python3
"""The command Stryker runs for each mutant of the page's scripts.

Stryker names the mutant in the environment (__STRYKER_ACTIVE_MUTANT__);
the draw checker noted what it is (its file, where, the text that replaces
the original). The command takes a free slot (a scratch copy of the tree
with a browser build of its own), writes the mutant into that file there,
builds the site and runs the browser suites that judge the file, each
within its time, and notes the verdict beside the mutant's id for the
report. It exits 0 when every suite passed (the mutant survived). Without
a mutant (Stryker's first run) it does nothing: the suites were run on the
unmutated page before Stryker started.
"""
import fcntl
import json
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import web_slots  # noqa: E402


def offset(text, line, column):
    """The offset of a 0-based line and column."""
    at = 0
    for _ in range(line):
        at = text.index("\n", at) + 1
    return at + column


def take_slot(slots):
    """A slot no other command holds (its lock held until this one ends)."""
    while True:
        for slot in slots:
            handle = open(os.path.join(slot, "lock"), "w")
            try:
                fcntl.flock(handle, fcntl.LOCK_EX | fcntl.LOCK_NB)
                return slot, handle
            except BlockingIOError:
                handle.close()
        time.sleep(0.2)


def main():
    mutant_id = os.environ.get("__STRYKER_ACTIVE_MUTANT__")
    if mutant_id is None:
        return 0
    run = os.environ["MUTANTS_WEB_RUN"]
    with open(os.path.join(run, "run.json"), encoding="utf-8") as text:
        config = json.load(text)
    with open(os.path.join(run, "ids", f"{mutant_id}.json"), encoding="utf-8") as text:
        mutant = json.load(text)
    slot, lock = take_slot(config["slots"])
    started = time.monotonic()
    verdict = {"status": "survived", "by": ""}
    source_path = os.path.join(config["checkout"], mutant["file"])
    with open(source_path, encoding="utf-8") as text:
        source = text.read()
    target = os.path.join(slot, "src", mutant["file"])
    try:
        web_slots.restore_scripts(config["checkout"], slot)
        begin = offset(source, *mutant["start"])
        end = offset(source, *mutant["end"])
        with open(target, "w", encoding="utf-8") as text:
            text.write(source[:begin] + mutant["replacement"] + source[end:])
        site = web_slots.build_site(slot)
        if site is None:
            verdict = {"status": "unbuilt", "by": "the site's build refused it"}
        else:
            for stage in config["stages"][mutant["file"]]:
                for suite in stage:
                    outcome, detail = web_slots.run_suite(slot, site, suite,
                                                          config["timeouts"][suite])
                    if outcome != "passed":
                        verdict = {"status": outcome, "by": f"{suite}: {detail}"}
                        break
                if verdict["status"] != "survived":
                    break
    finally:
        with open(target, "w", encoding="utf-8") as text:
            text.write(source)
        verdict["seconds"] = round(time.monotonic() - started, 1)
        os.makedirs(os.path.join(run, "verdicts"), exist_ok=True)
        with open(os.path.join(run, "verdicts", f"{mutant_id}.json"), "w",
                  encoding="utf-8") as text:
            json.dump(verdict, text)
        lock.close()
    return 0 if verdict["status"] == "survived" else 1


if __name__ == "__main__":
    sys.exit(main())
