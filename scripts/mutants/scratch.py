"""A scratch copy of the tree and a build of it, where one C++ mutant at a
time is built and judged by the suites that cover its file.

The copy is kept between runs and brought up to date file by file, so that
only what changed is built again; the checkout itself is never written.
"""
import os
import re
import shutil
import signal
import subprocess
import tempfile
import threading
import time

# A build for judging mutants, not for playing: quick to compile, no debug
# information (small on a shared disk), and the tests discovered when ctest
# runs, so that a test program that crashes as it starts fails its suite
# instead of its build.
_CONFIGURE = [
    "-DCMAKE_BUILD_TYPE=None",
    "-DCMAKE_CXX_FLAGS=-O1 -g0",
    "-DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST",
    "-DGOLF_WERROR=OFF",
]


def tree_files(checkout):
    """The tree as it stands: every tracked file and every new one git does
    not ignore, with uncommitted changes."""
    listed = subprocess.run(
        ["git", "-C", checkout, "ls-files", "-z", "--cached", "--others",
         "--exclude-standard"],
        check=True, capture_output=True).stdout.decode().split("\0")
    return sorted(p for p in set(listed) if p and os.path.isfile(os.path.join(checkout, p)))


def _same(a, b):
    try:
        if os.path.getsize(a) != os.path.getsize(b):
            return False
        with open(a, "rb") as fa, open(b, "rb") as fb:
            return fa.read() == fb.read()
    except OSError:
        return False


# The process groups under way, ended with the run however it ends.
_running = set()
_running_lock = threading.Lock()


_temporary = []


def end_everything():
    """Ends every command under way and removes the tests' temporary
    directories (a run stopped from outside)."""
    with _running_lock:
        for pgid in list(_running):
            _end_group(pgid)
    for directory in _temporary:
        shutil.rmtree(directory, ignore_errors=True)


def sync_tree(checkout, copy, files):
    """The copy made equal to the checkout's files, touching only what
    differs (a new time stamp, so that a build takes it up)."""
    wanted = set(files)
    for path in files:
        source = os.path.join(checkout, path)
        target = os.path.join(copy, path)
        if os.path.islink(source):
            link = os.readlink(source)
            if not os.path.islink(target) or os.readlink(target) != link:
                os.makedirs(os.path.dirname(target), exist_ok=True)
                if os.path.lexists(target):
                    os.remove(target)
                os.symlink(link, target)
            continue
        if not _same(source, target):
            os.makedirs(os.path.dirname(target), exist_ok=True)
            if os.path.lexists(target):
                os.remove(target)
            shutil.copy(source, target)
    for directory, dirs, names in os.walk(copy):
        dirs[:] = [d for d in dirs if d != "node_modules"]
        for name in names:
            path = os.path.relpath(os.path.join(directory, name), copy)
            if path not in wanted:
                os.remove(os.path.join(directory, name))


def end_leftovers(checkout, mark):
    """Whatever the tests left running (a server that left the process
    group), found by the mark in its environment and ended."""
    subprocess.run([os.path.join(checkout, "scripts", "leftovers.sh"), mark],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)


def run_group(command, timeout, env=None, cwd=None):
    """A command in a process group of its own, ended whole at its time-out
    and after it ends (anything it left behind in the group too)."""
    started = time.monotonic()
    with _running_lock:
        process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                   env=env, cwd=cwd, start_new_session=True)
        _running.add(process.pid)
    timed_out = False
    try:
        output, _ = process.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        timed_out = True
        _end_group(process.pid)
        output, _ = process.communicate()
    finally:
        _end_group(process.pid)
        with _running_lock:
            _running.discard(process.pid)
    return process.returncode, output.decode(errors="replace"), timed_out, time.monotonic() - started


def _end_group(pgid):
    try:
        os.killpg(pgid, signal.SIGKILL)
    except ProcessLookupError:
        pass


class Scratch:
    """One worker's copy of the tree (src/), its build (build/) and the
    temporary directory its tests run with."""

    def __init__(self, checkout, directory, jobs):
        self.checkout = checkout
        self.directory = directory
        self.src = os.path.join(directory, "src")
        self.build = os.path.join(directory, "build")
        # The tests' temporary directory: short, since some tests still
        # show paths in an 80-column pane where a long one would wrap.
        self.tmp = tempfile.mkdtemp(prefix="km", dir="/tmp")
        _temporary.append(self.tmp)
        self.jobs = jobs

    def sync(self, files):
        sync_tree(self.checkout, self.src, files)

    def configure(self):
        if os.path.exists(os.path.join(self.build, "CMakeCache.txt")):
            return
        os.makedirs(self.build, exist_ok=True)
        code, output, _, _ = run_group(["cmake", "-S", self.src, "-B", self.build] + _CONFIGURE,
                                  timeout=600)
        if code != 0:
            raise RuntimeError(f"cmake failed in {self.build}:\n{output[-3000:]}")

    def make(self, targets, timeout):
        """Builds the targets; gives whether it built, the first error the
        compiler gave if not, and whether anything was compiled."""
        code, output, timed_out, _ = run_group(
            ["cmake", "--build", self.build, "-j", str(self.jobs), "--target"] + sorted(targets),
            timeout=timeout)
        compiled = "Building CXX object" in output
        if code == 0 and not timed_out:
            return True, "", compiled
        first = next((line for line in output.splitlines() if "error" in line),
                     output.strip().splitlines()[-1] if output.strip() else "")
        return False, ("build timed out" if timed_out else first.strip())[:300], compiled

    def test(self, labels, test_timeout, timeout, names=None):
        """Runs the suites with these labels (only the tests whose names match
        `names`, if given); gives the verdict ("passed",
        "failed", "timeout"), the tests that ran, the first failing test and
        each test's time."""
        if os.path.isdir(self.tmp):
            shutil.rmtree(self.tmp, ignore_errors=True)
        os.makedirs(self.tmp, exist_ok=True)
        mark = f"mutants-{os.getpid()}-{os.path.basename(self.directory)}"
        env = dict(os.environ, TMPDIR=self.tmp, GOLF_TEST_RUN=mark)
        command = ["ctest", "--test-dir", self.build, "-L",
                   "^(" + "|".join(sorted(labels)) + ")$", "-j", str(self.jobs),
                   "--timeout", str(test_timeout), "--stop-on-failure"]
        if names:
            command += ["-R", names]
        code, output, timed_out, _ = run_group(command, timeout=timeout, env=env)
        end_leftovers(self.checkout, f"GOLF_TEST_RUN={mark}")
        shutil.rmtree(self.tmp, ignore_errors=True)
        times, failures = {}, []
        # The result is the word after the dots: a parameterized test's name
        # is followed by "# GetParam() = ...", which is not it.
        for m in re.finditer(r"Test +#\d+: (\S+).*?[\s.](Passed|\*\*\*[^\n]*?)\s+([\d.]+) sec",
                             output):
            if m.group(2) == "Passed":
                times[m.group(1)] = float(m.group(3))
            elif m.group(2) != "***Skipped":
                failures.append((m.group(1), "Timeout" in m.group(2)))
        ran = re.search(r"tests? passed, (\d+) tests? failed out of (\d+)", output)
        total = int(ran.group(2)) if ran else 0
        if timed_out:
            return "timeout", total, "the whole run", times
        if code == 0:
            return "passed", total, "", times
        hard = [name for name, timeout in failures if not timeout]
        if failures and not hard:
            return "timeout", total, failures[0][0], times
        lines = output.strip().splitlines()
        first = hard[0] if hard else (lines[-1][:200] if lines else f"ctest exit {code}")
        return "failed", total, first, times
