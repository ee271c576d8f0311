#!/usr/bin/env python3
"""Mutation testing: how many small faults planted in the code the suites
catch. See scripts/mutants.sh for the usage."""
import argparse
import json
import os
import queue
import signal
import sys
import threading
import time
from typing import NamedTuple

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import cxx_mutants  # noqa: E402
import report  # noqa: E402
import scratch  # noqa: E402
from selection import Suites, covered, read_suites, record, sample  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
CHECKOUT = os.path.dirname(os.path.dirname(HERE))
CXX = (".cpp", ".h")
WEB = (".js", ".mjs")


def chosen_files(paths):
    files = []
    for given in paths:
        full = os.path.join(CHECKOUT, given)
        if os.path.isdir(full):
            for directory, _, names in os.walk(full):
                for name in names:
                    path = os.path.relpath(os.path.join(directory, name), CHECKOUT)
                    if path.endswith(CXX + WEB):
                        files.append(path)
        elif os.path.isfile(full):
            files.append(os.path.relpath(full, CHECKOUT))
        else:
            sys.exit(f"mutants: no such file or directory: {given}")
    return sorted(set(files))


class Progress:
    """The verdicts as they come: kept, appended to the results file, and
    the survivors told at once."""

    def __init__(self, path, total, verbose):
        self.path = path
        self.total = total
        self.verbose = verbose
        self.results = []
        self.lock = threading.Lock()

    def note(self, result):
        with self.lock:
            self.results.append(result)
            with open(self.path, "a", encoding="utf-8") as out:
                out.write(json.dumps(result) + "\n")
            done = len(self.results)
            if result["status"] in (report.SURVIVED, report.TIMEOUT) or self.verbose:
                print(f"mutants: [{done}/{self.total}] {result['status']}: "
                      f"{result['file']}:{result['line']} {result['after']}", file=sys.stderr)
            elif done % 25 == 0:
                print(f"mutants: [{done}/{self.total}]", file=sys.stderr)


class Work(NamedTuple):
    path: str
    suites: Suites
    source: str
    drawn: list  # (mutant, (before, after))


class CxxRun:
    """The C++ mutants of a run, judged by `workers` scratch builds at once."""

    def __init__(self, args, table, equivalents):
        self.args = args
        self.table = table
        self.equivalents = equivalents
        self.deadline = (time.monotonic() + 60 * args.minutes) if args.minutes else None
        self.matched = set()
        self.failure = None
        self.progress = None

    def plan(self, files, again=None, judged=None):
        """For each file: its suites and the mutants drawn from it; or, in a
        retry, for a file judged before ({file: {(before, after)}}), those
        of `again` ({file: [(line, before, after)]}) it still has (a draw
        from a file changed since would miss them), and those of the draw
        that are new to it."""
        judged = judged or {}
        work = []
        for path in files:
            found = covered(CHECKOUT, path, self.table)
            if not found:
                continue
            suites, source = found
            every = cxx_mutants.mutants(source)
            edits = [cxx_mutants.edit_lines(source, m) for m in every]
            self.matched |= {(path,) + e for e in edits if (path,) + e in self.equivalents}
            if again is not None and path in judged:
                # An edit may stand at more than one place: the one nearest
                # the line it was judged at.
                drawn = []
                for line, before, after in sorted(again.get(path, ())):
                    places = [(m, e) for m, e in zip(every, edits)
                              if e == (before, after) and (m, e) not in drawn]
                    if places:
                        drawn.append(min(places, key=lambda p: abs(p[0].line - line)))
                fresh = sample(list(zip(every, edits)), self.args.budget, self.args.seed, path)
                drawn += [d for d in fresh if d[1] not in judged[path] and d not in drawn]
                drawn.sort(key=lambda d: d[0].start)
            else:
                drawn = sample(list(zip(every, edits)), self.args.budget, self.args.seed, path)
            work.append(Work(path, suites, source, drawn))
        return work

    def run(self, work, progress):
        if not work:
            return
        self.progress = progress
        workers = max(1, min(self.args.workers, len(work)))
        files = scratch.tree_files(CHECKOUT)
        scratches = [scratch.Scratch(CHECKOUT, os.path.join(self.args.scratch, f"w{i}"),
                                     self.args.jobs) for i in range(workers)]
        targets = {f"{label}_tests" for w in work for label in w.suites.labels}

        def prepare(s):
            s.sync(files)
            s.configure()
            # Everything once: some suites run programs their own test
            # program does not depend on. A mutant then builds again only
            # the test programs of its labels and what they depend on.
            built, error, _ = s.make(["all"], timeout=3600)
            if not built:
                raise RuntimeError(f"the unmutated tree does not build in {s.build}: {error}")

        self._together(prepare, [(s,) for s in scratches])
        baseline = self._baseline(scratches[0], {w.suites for w in work})
        pending = queue.Queue()
        for item in sorted(work, key=lambda w: -len(w.drawn)):
            pending.put(item)
        self._together(self._worker, [(s, pending, targets, baseline) for s in scratches])

    def _together(self, function, argument_lists):
        threads = [threading.Thread(target=self._guard, args=(function,) + a)
                   for a in argument_lists]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        if self.failure:
            sys.exit(f"mutants: {self.failure}")

    def _guard(self, function, *args):
        try:
            function(*args)
        except Exception as error:  # noqa: BLE001 - told once, and the run stops
            self.failure = f"{type(error).__name__}: {error}"

    def _baseline(self, s, all_suites):
        """Each stage of the suites run once unmutated: it must pass (a second
        try for a test that failed by chance), and it gives the number of
        tests and the time-outs."""
        baseline = {}
        for stage in sorted({st for suites in all_suites for st in _stages(suites)},
                           key=lambda st: (st[0], st[1] or "")):
            for _ in range(2):
                verdict, total, first, times = s.test(stage[0], 600, 3600, stage[1])
                if verdict == "passed":
                    break
            if verdict != "passed":
                sys.exit(f"mutants: the unmutated tree fails {_name(stage)}: {first}")
            slowest = max(times.values(), default=1.0)
            baseline[stage] = (total, max(10, int(4 * slowest) + 5),
                               max(60, int(4 * sum(times.values()) / s.jobs) + 60))
            print(f"mutants: {_name(stage)}: {total} tests, slowest {slowest:.1f} s",
                  file=sys.stderr)
        return baseline

    def _worker(self, s, pending, targets, baseline):
        while not self.failure:
            try:
                work = pending.get_nowait()
            except queue.Empty:
                return
            target = os.path.join(s.src, work.path)
            try:
                for mutant, (before, after) in work.drawn:
                    self.progress.note(self._judge(s, work, mutant, before, after, target,
                                                   targets, baseline))
            finally:
                with open(target, "w", encoding="utf-8") as text:
                    text.write(work.source)

    def _judge(self, s, work, mutant, before, after, target, targets, baseline):
        def verdict(status, by="", seconds=0.0):
            return record(work.path, mutant.line, mutant.kind, before, after, status, by,
                          seconds)

        key = (work.path, before, after)
        if key in self.equivalents:
            return verdict(report.EQUIVALENT, self.equivalents[key])
        if self.deadline and time.monotonic() > self.deadline:
            return verdict(report.NOT_RUN)
        started = time.monotonic()
        with open(target, "w", encoding="utf-8") as text:
            text.write(cxx_mutants.apply(work.source, mutant))
        built, error, compiled = s.make(targets, timeout=1800)
        if not built:
            return verdict(report.UNBUILT, error, time.monotonic() - started)
        if not compiled:
            return verdict(report.SURVIVED, "no program of these suites is built from it",
                           time.monotonic() - started)
        for stage in _stages(work.suites):
            total, test_timeout, run_timeout = baseline[stage]
            outcome, ran, first, _ = s.test(stage[0], test_timeout, run_timeout, stage[1])
            if outcome == "passed" and ran < total:
                outcome, first = "failed", f"{total - ran} tests missing"
            if outcome != "passed":
                status = report.KILLED if outcome == "failed" else report.TIMEOUT
                return verdict(status, first, time.monotonic() - started)
        return verdict(report.SURVIVED, "", time.monotonic() - started)


def _stages(suites):
    full = (suites.labels, None)
    return [(suites.labels, suites.first), full] if suites.first else [full]


def _name(stage):
    return " ".join(stage[0]) + (f" (tests {stage[1]})" if stage[1] else "")


def main():
    parser = argparse.ArgumentParser(prog="scripts/mutants.sh", description=__doc__)
    parser.add_argument("paths", nargs="+", help="files or directories of the tree")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--budget", type=lambda v: None if v == "all" else int(v), default=10,
                        help="mutants a file (a number or 'all')")
    parser.add_argument("--workers", type=int, default=2,
                        help="mutants judged at once, each in a build of its own")
    parser.add_argument("--jobs", type=int, default=2,
                        help="compilers and tests each worker runs at once")
    parser.add_argument("--minutes", type=float, default=None,
                        help="no mutant is started after this long")
    parser.add_argument("--scratch", default=os.path.join(
        os.environ.get("TMPDIR", "/tmp"), "kavrin-mutants"))
    parser.add_argument("--out", default=None, help="the report (default: SCRATCH/report.txt)")
    parser.add_argument("--retry", default=None, metavar="RESULTS",
                        help="judge again only the survivors and time-outs of an earlier "
                             "run's verdicts (its .jsonl), keeping the others")
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()
    os.makedirs(args.scratch, exist_ok=True)
    out = args.out or os.path.join(args.scratch, "report.txt")
    results_path = os.path.splitext(out)[0] + ".jsonl"
    earlier = []
    if args.retry:
        with open(args.retry, encoding="utf-8") as text:
            earlier = [json.loads(line) for line in text if line.strip()]
    table = read_suites(os.path.join(HERE, "suites.txt"))
    equivalents = report.read_equivalents(os.path.join(HERE, "equivalent.txt"))
    earlier = [_as_the_list_now_says(r, equivalents) for r in earlier]
    files = chosen_files(args.paths)
    roots = [os.path.relpath(os.path.join(CHECKOUT, p), CHECKOUT) +
             ("/" if os.path.isdir(os.path.join(CHECKOUT, p)) else "") for p in args.paths]
    started = time.monotonic()

    cxx = CxxRun(args, table, equivalents)
    kept = []
    if earlier:
        again = {(r["file"], r["before"], r["after"]) for r in earlier
                 if r["status"] in (report.SURVIVED, report.TIMEOUT, report.NOT_RUN,
                                    report.EQUIVALENT)}
        places = {}
        for r in earlier:
            if (r["file"], r["before"], r["after"]) in again:
                places.setdefault(r["file"], []).append((r["line"], r["before"], r["after"]))
        kept = [r for r in earlier if (r["file"], r["before"], r["after"]) not in again
                and r["file"] in files]
        judged = {}
        for r in earlier:
            judged.setdefault(r["file"], set()).add((r["before"], r["after"]))
        work = cxx.plan([f for f in files if f.endswith(CXX)], places, judged)
        work = [w for w in work if w.drawn]
    else:
        work = cxx.plan([f for f in files if f.endswith(CXX)])
    if os.path.exists(results_path):
        os.remove(results_path)
    progress = Progress(results_path, sum(len(w.drawn) for w in work), args.verbose)
    print(f"mutants: {progress.total} C++ mutants of {len(work)} files", file=sys.stderr)
    cxx.run(work, progress)
    matched = cxx.matched

    web_files = [f for f in files if f.endswith(WEB)]
    if web_files:
        import web_mutants  # noqa: E402 - only for the page's scripts
        matched |= web_mutants.run(CHECKOUT, web_files, table, equivalents, args, earlier,
                                   progress)

    results = kept + progress.results
    unused = sorted(k for k in equivalents if k[0] in set(files) and k not in matched)
    minutes = (time.monotonic() - started) / 60
    budget = "every mutant" if args.budget is None else f"{args.budget} a file"
    header = (f"Mutants of {' '.join(args.paths)}: seed {args.seed}, {budget}; "
              f"{len(progress.results)} judged in {minutes:.0f} min"
              + (f", {len(kept)} verdicts kept from {args.retry}" if kept else ""))
    text = report.write(results, roots, header, unused)
    with open(out, "w", encoding="utf-8") as target:
        target.write(text)
    with open(results_path, "w", encoding="utf-8") as target:
        for r in results:
            target.write(json.dumps(r) + "\n")
    sys.stdout.write(text)
    print(f"mutants: the report is {out}, the verdicts {results_path}", file=sys.stderr)


def _key(result):
    return (result["file"], result["before"], result["after"])


def _as_the_list_now_says(result, equivalents):
    """An earlier verdict "equivalent" stands while the list still holds the
    mutant, with the list's reason as it now reads; one the list has
    dropped is judged again, like a mutant not run."""
    if result["status"] != report.EQUIVALENT:
        return result
    reason = equivalents.get(_key(result))
    if reason is None:
        return dict(result, status=report.NOT_RUN)
    return dict(result, by=reason)


def _stop(signum, _frame):
    scratch.end_everything()
    os._exit(128 + signum)  # the workers' threads with it


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, _stop)
    signal.signal(signal.SIGINT, _stop)
    signal.signal(signal.SIGHUP, _stop)
    main()
