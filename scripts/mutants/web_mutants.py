"""The mutants of the page's scripts, made and run by Stryker.

Stryker (from npm, the lock file in scripts/mutants/web/) makes the
mutants; this draws so many a file by the seed from the same list, lets
Stryker run only those (a checker of our own turns the rest away), and
has its command runner judge each one in a slot of its own: the mutant
written into a scratch copy of the page, the site built, the browser
suites that load the file run against it in Debian's Chromium.
"""
import json
import os
import queue
import shutil
import subprocess
import sys
import threading
import time

import cxx_mutants
import report
import scratch
import web_slots
from selection import covered, record, sample
from web_command import offset

HERE = os.path.dirname(os.path.abspath(__file__))
PACKAGE = os.path.join(HERE, "web")


class Mutant:
    """A Stryker mutant as an edit of the source text."""

    def __init__(self, source, listed):
        self.listed = listed
        self.kind = listed["mutator"]
        self.line = listed["start"][0] + 1
        self.start = offset(source, *listed["start"])
        self.end = offset(source, *listed["end"])
        self.replacement = listed["replacement"]


def _npm_ci(directory):
    subprocess.run(["npm", "ci", "--no-audit", "--no-fund", "--ignore-scripts",
                    "--loglevel=error"], cwd=directory, check=True, stdout=subprocess.DEVNULL)


def listed_mutants(checkout, files):
    output = subprocess.run(["node", os.path.join(PACKAGE, "list-mutants.mjs")] + files,
                            cwd=checkout, check=True, capture_output=True).stdout
    by_file = {}
    for m in json.loads(output):
        by_file.setdefault(m["file"], []).append(m)
    return by_file


def run(checkout, files, table, equivalents, args, earlier, progress):
    """Judges the drawn mutants of the page's scripts; gives the keys of the
    equivalent list that these files' mutants matched."""
    _npm_ci(PACKAGE)
    listed = listed_mutants(checkout, files)
    matched = set()
    drawn = []  # (path, Mutant, before, after)
    stages = {}
    again = {(r["file"], r["before"], r["after"]) for r in earlier
             if r["status"] in report.AGAIN}
    earlier_keys = {(r["file"], r["before"], r["after"]) for r in earlier}
    for path in files:
        found = covered(checkout, path, table)
        if not found:
            continue
        suites, source = found
        every = [Mutant(source, m) for m in listed.get(path, [])]
        edits = [cxx_mutants.edit_lines(source, m) for m in every]
        matched |= {(path,) + e for e in edits if (path,) + e in equivalents}
        for mutant, (before, after) in sample(list(zip(every, edits)), args.budget, args.seed,
                                              path):
            key = (path, before, after)
            if earlier and key in earlier_keys and key not in again:
                continue
            if key in equivalents:
                progress.note(record(path, mutant.line, mutant.kind, before, after,
                                     report.EQUIVALENT, equivalents[key]))
                continue
            drawn.append((path, mutant, before, after))
        first = [tuple(suites.first.split())] if suites.first else []
        stages[path] = first + [tuple(s for s in suites.labels
                                      if not first or s not in first[0])]
    if not drawn:
        return matched
    progress.total += len(drawn)
    print(f"mutants: {len(drawn)} mutants of the page's scripts", file=sys.stderr)

    base = os.path.join(args.scratch, "web")
    slots = [os.path.join(base, f"slot{i}") for i in range(max(1, args.workers))]
    tree = scratch.tree_files(checkout)
    sites = [web_slots.prepare(checkout, slot, tree) for slot in slots]
    timeouts = _baseline(slots, sites, {s for st in stages.values() for g in st for s in g})

    # Stryker's own directory: the page's scripts alone (what it reads and
    # copies into its sandbox), its configuration, and the run's notes.
    stryker_dir = os.path.join(base, "stryker")
    run_dir = os.path.join(base, "run")
    for directory in (stryker_dir, run_dir):
        shutil.rmtree(directory, ignore_errors=True)
    shutil.copytree(os.path.join(checkout, "web", "site"),
                    os.path.join(stryker_dir, "web", "site"))
    os.makedirs(run_dir)
    with open(os.path.join(run_dir, "run.json"), "w", encoding="utf-8") as out:
        json.dump({"checkout": checkout, "slots": slots, "strykerDir": stryker_dir,
                   "stages": stages, "timeouts": timeouts,
                   "drawn": [m.listed for _, m, _, _ in drawn]}, out)
    report_path = os.path.join(run_dir, "stryker.json")
    config = {
        "testRunner": "command",
        "commandRunner": {"command": f"python3 {os.path.join(HERE, 'web_command.py')}"},
        "mutate": sorted({p for p, _, _, _ in drawn}),
        "checkers": ["draw"],
        "appendPlugins": [os.path.join(PACKAGE, "draw-checker.mjs")],
        "concurrency": len(slots),
        "coverageAnalysis": "off",
        "reporters": ["json", "progress-append-only"],
        "jsonReporter": {"fileName": report_path},
        # The command keeps its own time per suite; Stryker's is a last resort.
        "timeoutMS": 1000 * (60 + 2 * sum(timeouts.values())),
        "tempDirName": ".stryker-tmp",
        "cleanTempDir": True,
        "allowEmpty": True,
    }
    config_path = os.path.join(stryker_dir, "stryker.config.json")
    with open(config_path, "w", encoding="utf-8") as out:
        json.dump(config, out, indent=2)
    env = dict(os.environ, MUTANTS_WEB_RUN=run_dir)
    started = time.monotonic()
    subprocess.run(["node", os.path.join(PACKAGE, "node_modules", "@stryker-mutator", "core",
                                         "bin", "stryker.js"), "run", config_path],
                   cwd=stryker_dir, env=env, stdout=sys.stderr, check=False)
    _collect(run_dir, report_path, drawn, progress)
    print(f"mutants: the page's mutants took {(time.monotonic() - started) / 60:.0f} min",
          file=sys.stderr)
    return matched


def _baseline(slots, sites, suites):
    """Each suite once on the unmutated page, the slots taking them in turn:
    it must pass (a second try for a test that failed by chance); its time
    sets its time-out."""
    timeouts, failures = {}, []
    pending = queue.Queue()
    for suite in sorted(suites):
        pending.put(suite)

    def work(slot, site):
        while True:
            try:
                suite = pending.get_nowait()
            except queue.Empty:
                return
            for _ in range(2):
                started = time.monotonic()
                outcome, detail = web_slots.run_suite(slot, site, suite, 1800)
                if outcome == "passed":
                    break
            if outcome != "passed":
                failures.append(f"the unmutated page fails {suite}.test.mjs: {detail}")
                return
            took = time.monotonic() - started
            timeouts[suite] = int(3 * took) + 30
            print(f"mutants: {suite}.test.mjs: {took:.0f} s", file=sys.stderr)

    threads = [threading.Thread(target=work, args=pair) for pair in zip(slots, sites)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    if failures:
        sys.exit(f"mutants: {failures[0]}")
    return timeouts


def _collect(run_dir, report_path, drawn, progress):
    """The verdicts the command noted, by the ids the checker gave; a mutant
    Stryker ended at its own time-out has none and counts as timed out."""
    by_key = {}
    ids_dir = os.path.join(run_dir, "ids")
    for name in os.listdir(ids_dir) if os.path.isdir(ids_dir) else []:
        with open(os.path.join(ids_dir, name), encoding="utf-8") as text:
            listed = json.load(text)
        by_key[json.dumps(listed, sort_keys=True)] = name[:-len(".json")]
    stryker_status = {}
    if os.path.exists(report_path):
        with open(report_path, encoding="utf-8") as text:
            for entry in json.load(text).get("files", {}).values():
                for m in entry.get("mutants", []):
                    stryker_status[m["id"]] = m["status"]
    for path, mutant, before, after in drawn:
        mutant_id = by_key.get(json.dumps(mutant.listed, sort_keys=True))
        verdict_path = os.path.join(run_dir, "verdicts", f"{mutant_id}.json")
        if mutant_id is not None and os.path.exists(verdict_path):
            with open(verdict_path, encoding="utf-8") as text:
                verdict = json.load(text)
            status = {"survived": report.SURVIVED, "killed": report.KILLED,
                      "timeout": report.TIMEOUT, "unbuilt": report.UNBUILT}[verdict["status"]]
            progress.note(record(path, mutant.line, mutant.kind, before, after, status,
                                 verdict["by"], verdict["seconds"]))
        elif mutant_id is not None and stryker_status.get(mutant_id) == "Timeout":
            progress.note(record(path, mutant.line, mutant.kind, before, after, report.TIMEOUT,
                                 "Stryker's time-out"))
        else:
            progress.note(record(path, mutant.line, mutant.kind, before, after, report.NOT_RUN,
                                 "Stryker did not run it"))
