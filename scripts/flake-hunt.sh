#!/usr/bin/env bash
# Hunts flaky tests: runs chosen suites many times over, on a machine loaded
# by stress-ng, until the rounds or the time budget run out, and lists every
# test that failed at least once: how often, and the output of its first
# failure. Not part of ./test; run it as a habit, and after changing a test
# that waits for something.
#
#   scripts/flake-hunt.sh [--budget MINUTES] [--rounds N] [--stress N]
#                         [--pin CPUS] [--jobs N] [--out DIR] SUITE...
#
# A SUITE is a ctest label (core, game, practice, range, programs, linux,
# web, acceptance, assets, package, audio_server, checks; cpp for all of
# them) or web:NAME, a browser suite (web:phone runs phone.test.mjs; web:all
# every one). Round after round the suites run one after another (rounds 1,
# 4, 7, ...), all at once (2, 5, 8, ...) and one after another pinned to the
# cores --pin names with two jobs (3, 6, 9, ...); ctest runs each suite's
# tests --jobs at a time. A round is begun only while the time left holds
# the longest round so far, so the hunt ends within its budget (60 minutes
# unless given). --stress N: that many stress-ng workers of each kind (CPU,
# memory) for the whole hunt (2 unless given; 0: none).
# Everything is kept in --out (a new directory under $TMPDIR unless given):
# summary.txt, and each failure's output under failures/.
#
#   scripts/flake-hunt.sh --summary DIR    the summary of a hunt's DIR again
set -uo pipefail
# Read whole before it runs (the braces, and the exit before them): a hunt
# runs for long, and this file may be changed meanwhile.
{
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

budget=60 rounds=0 stress=2 pin=0,1 jobs=$(($(nproc) < 6 ? $(nproc) : 6)) out=""
suites=() summary_only=0
while [ $# -gt 0 ]; do
  case $1 in
    --summary) summary_only=1 out=$2; suites=(again); shift 2 ;;
    --budget) budget=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --stress) stress=$2; shift 2 ;;
    --pin) pin=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    -h | --help) sed -n '2,22p' "$0"; exit 0 ;;
    -*) echo "flake-hunt: unknown option $1" >&2; exit 2 ;;
    *) suites+=("$1"); shift ;;
  esac
done
[ ${#suites[@]} -gt 0 ] || { echo "usage: flake-hunt.sh [options] SUITE... (--help)" >&2; exit 2; }

expanded=()
for suite in "${suites[@]}"; do
  case $suite in
    cpp) expanded+=(core game practice range programs linux web acceptance assets package audio_server checks) ;;
    web:all)
      for file in web/tests/*.test.mjs; do
        name=${file##*/}
        expanded+=("web:${name%.test.mjs}")
      done
      ;;
    *) expanded+=("$suite") ;;
  esac
done
suites=("${expanded[@]}")

if [ -n "$out" ]; then
  mkdir -p "$out"
else
  out=$(mktemp -d "${TMPDIR:-/tmp}/flake-hunt.XXXXXX")
fi
out=$(cd "$out" && pwd)
export GOLF_LEFTOVERS_LOG="$out/leftovers.log"
if [ "$summary_only" -eq 0 ]; then
# A temporary directory and a mark of the hunt's own, as ./test has.
TMPDIR=$(mktemp -d "${TMPDIR:-/tmp}/golf-hunt.XXXXXX") || exit 1
export TMPDIR
export GOLF_TEST_RUN="hunt-${TMPDIR##*.}-$$"
stress_group=""
finish() {
  [ -n "$stress_group" ] && kill -TERM -- "-$stress_group" 2>/dev/null
  rm -rf "$TMPDIR"
}
trap finish EXIT
trap 'exit 130' INT TERM

if [ "$stress" -gt 0 ]; then scripts/deps.sh hunt; else scripts/deps.sh; fi || exit 1
cpp=0 web=0 package=0
for suite in "${suites[@]}"; do
  case $suite in
    web:*) web=1 ;;
    package) cpp=1 package=1 ;;
    *) cpp=1 ;;
  esac
done
if [ $cpp -eq 1 ]; then
  cmake -S . -B build -DGOLF_WERROR=ON >/dev/null && cmake --build build -j "$jobs" >/dev/null ||
    { echo "flake-hunt: the build failed" >&2; exit 1; }
fi
if [ $package -eq 1 ]; then
  ./package >/dev/null || { echo "flake-hunt: ./package failed" >&2; exit 1; }
fi
if [ $web -eq 1 ]; then
  site=$(scripts/build-web.sh | tail -n 1) || { echo "flake-hunt: the browser build failed" >&2; exit 1; }
  (cd web/tests && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund \
    --ignore-scripts --loglevel=error >/dev/null) || exit 1
fi

if [ "$stress" -gt 0 ]; then
  command -v stress-ng >/dev/null || { echo "flake-hunt: stress-ng is not installed (scripts/deps.sh hunt)" >&2; exit 1; }
  # Not marked as the hunt's: it is no leftover of a test.
  # The disk is left alone: it is shared, and no test waits on it.
  setsid env -u GOLF_TEST_RUN stress-ng --cpu "$stress" --vm "$stress" --vm-bytes 128M \
    --timeout "$((budget * 60))" --quiet >/dev/null 2>&1 &
  stress_group=$!
fi

# run_suite ROUND HOW SUITE: one run, its results in $out/runs.
mkdir -p "$out/runs"
run_suite() {
  local round=$1 how=$2 suite=$3 prefix=() j=$jobs
  if [ "$how" = pinned ]; then prefix=(taskset -c "$pin"); j=2; fi
  local name="r$round-${suite//:/-}"
  case $suite in
    web:*)
      local file=${suite#web:}.test.mjs mark="hunt-$round-${suite#web:}-$$"
      # The screen reader's suite runs in a desktop of its own, as
      # scripts/test-web.sh runs it.
      local desktop=()
      [ "$file" = reader.test.mjs ] && desktop=(./with-screen-reader.sh)
      (cd web/tests && GOLF_TEST_PROGRAM=$mark "${prefix[@]}" timeout --kill-after=10 900 \
        "${desktop[@]}" node --test-reporter=tap "$file" "$site") >"$out/runs/$name.tap" 2>&1
      scripts/leftovers.sh "GOLF_TEST_PROGRAM=$mark" "$file (round $round)" 2>/dev/null
      ;;
    *)
      "${prefix[@]}" ctest --test-dir build -L "^$suite\$" -j "$j" --timeout 300 \
        --output-junit "$out/runs/$name.xml" >"$out/runs/$name.log" 2>&1
      ;;
  esac
  return 0
}

start=$SECONDS longest=0 done_rounds=0
declare -A ways=([row]=0 [parallel]=0 [pinned]=0)
while [ "$rounds" -eq 0 ] || [ "$done_rounds" -lt "$rounds" ]; do
  left=$((budget * 60 - (SECONDS - start)))
  [ "$left" -gt "$longest" ] || break
  round=$((done_rounds + 1))
  case $((done_rounds % 3)) in 0) how=row ;; 1) how=parallel ;; 2) how=pinned ;; esac
  began=$SECONDS
  if [ "$how" = parallel ]; then
    # Waited for by id: a plain wait would wait for stress-ng too.
    pids=()
    for suite in "${suites[@]}"; do
      run_suite "$round" "$how" "$suite" &
      pids+=($!)
    done
    wait "${pids[@]}"
  else
    for suite in "${suites[@]}"; do run_suite "$round" "$how" "$suite"; done
  fi
  took=$((SECONDS - began))
  [ "$took" -gt "$longest" ] && longest=$took
  done_rounds=$round
  ways[$how]=$((ways[$how] + 1))
  echo "flake-hunt: round $round ($how) took $took s" >&2
done

{
  echo "flake hunt: $(((SECONDS - start) / 60)) min, $done_rounds rounds" \
    "(${ways[row]} in a row, ${ways[parallel]} in parallel, ${ways[pinned]} pinned to cores $pin)," \
    "ctest -j $jobs, stress-ng workers: $stress of each kind"
  echo "suites: ${suites[*]}"
} >"$out/summary.txt"
else
  echo "flake hunt: the runs in $out/runs, summed up again" >"$out/summary.txt"
fi
python3 - "$out" >>"$out/summary.txt" <<'PY'
import collections, os, re, sys
import xml.etree.ElementTree as ET

out = sys.argv[1]
runs = collections.Counter()
failed = collections.Counter()
first = {}
os.makedirs(os.path.join(out, "failures"), exist_ok=True)
for name in sorted(os.listdir(os.path.join(out, "runs"))):
    path = os.path.join(out, "runs", name)
    suite = re.sub(r"^r\d+-", "", name.rsplit(".", 1)[0])
    if name.endswith(".xml"):
        try:
            cases = ET.parse(path).getroot().iter("testcase")
        except ET.ParseError:
            cases = []
        for case in cases:
            test = f"{suite}: {case.get('name')}"
            runs[test] += 1
            if case.get("status") in ("fail", "failed") or case.find("failure") is not None:
                failed[test] += 1
                if test not in first:
                    first[test] = (case.findtext("system-out") or "") + (case.findtext("failure") or "")
    elif name.endswith(".tap"):
        text = open(path, errors="replace").read()
        # The top-level tests of the file: node's TAP lines, unindented.
        seen = re.findall(r"^(ok|not ok) \d+ - (.*)$", text, re.M)
        if not seen:
            seen = [("not ok", "(the suite ended before any test did)")]
        for verdict, title in seen:
            test = f"{suite}: {title.strip()}"
            runs[test] += 1
            if verdict == "not ok":
                failed[test] += 1
                first.setdefault(test, text)
total = sum(runs.values())
bad = sum(failed.values())
print(f"test runs: {total}, of them failed: {bad}, in {len(failed)} tests")
if not failed:
    print("no test failed")
for i, (test, count) in enumerate(sorted(failed.items(), key=lambda t: -t[1])):
    keep = os.path.join(out, "failures", f"{i + 1}.txt")
    with open(keep, "w") as f:
        f.write(first[test])
    print(f"\nFAILED {count} of {runs[test]}: {test}\n  output: {keep}")
    lines = first[test].splitlines()
    shown = [l for l in lines if re.search(r"Failure|error|Error|not ok|Expected|Actual|Which is|assert", l)]
    for line in (shown or lines)[:25]:
        print(f"  | {line[:200]}")
PY
if [ -s "$GOLF_LEFTOVERS_LOG" ]; then
  echo "left running after a test, and ended:" >>"$out/summary.txt"
  sed 's/^/  /' "$GOLF_LEFTOVERS_LOG" >>"$out/summary.txt"
fi
cat "$out/summary.txt"
grep -q "^no test failed$" "$out/summary.txt" && [ ! -s "$GOLF_LEFTOVERS_LOG" ]
exit
}
