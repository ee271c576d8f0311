#!/usr/bin/env bash
# Mutation testing: plants small faults in chosen files, one at a time, and
# runs the suites that cover each file against every one of them.
#   scripts/mutants.sh [--seed N] [--budget N|all] [--workers N] [--jobs N]
#                      [--minutes M] [--scratch DIR] [--out FILE]
#                      [--retry RESULTS] PATH...
# PATH: files or directories of the tree (C++ sources, the page's scripts).
# Each file gives --budget mutants (10), drawn at random with --seed (1):
# the same seed tries the same mutants while the file is unchanged. The
# report (figures per directory and per file, each survivor's edit) is
# printed and kept in SCRATCH/report.txt, the verdicts in report.jsonl;
# --retry judges again only the survivors of such a list. Mutants that
# cannot change behaviour are listed, with why, in
# scripts/mutants/equivalent.txt; the suites that judge each directory in
# scripts/mutants/suites.txt. Not part of ./test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export PYTHONDONTWRITEBYTECODE=1
exec python3 "$root/scripts/mutants/mutants.py" "$@"
