"""What a run judges: the suites that cover each file, the mutants drawn
from it, and the form of a verdict."""
import os
import random
import sys
from typing import NamedTuple, Optional


class Suites(NamedTuple):
    """What judges a file's mutants: ctest labels (or, for the page, browser
    suites), and optionally the tests among them tried first: a mutant they
    kill needs no more, one they miss meets every test of the labels."""
    labels: tuple
    first: Optional[str] = None


def read_suites(path):
    table = {}
    with open(path, encoding="utf-8") as text:
        for line in text:
            fields = line.split("#", 1)[0].split()
            if not fields:
                continue
            first = None
            if "first:" in fields:
                at = fields.index("first:")
                first = " ".join(fields[at + 1:])
                fields = fields[:at]
            table[fields[0]] = Suites(tuple(fields[1:]), first)
    return table


def suites_of(path, table):
    best = max((p for p in table if path == p or (p.endswith("/") and path.startswith(p))),
               key=len, default=None)
    return None if best is None else table[best]


def covered(checkout, path, table):
    """The suites that cover a file and its text, or None (and a word on
    standard error) where suites.txt names none."""
    suites = suites_of(path, table)
    if not suites:
        print(f"mutants: no suites cover {path} (scripts/mutants/suites.txt)", file=sys.stderr)
        return None
    with open(os.path.join(checkout, path), encoding="utf-8") as text:
        return suites, text.read()


def sample(candidates, budget, seed, path):
    """The mutants of a file tried in this run: `budget` of them, drawn with
    a generator seeded by the seed and the file's name, so that a run with
    the same seed tries the same ones while the file is unchanged."""
    if budget is None or budget >= len(candidates):
        return list(candidates)
    rng = random.Random(f"{seed}:{path}")
    picked = sorted(rng.sample(range(len(candidates)), budget))
    return [candidates[i] for i in picked]


def record(path, line, kind, before, after, status, by="", seconds=0.0):
    return {"file": path, "line": line, "kind": kind, "before": before, "after": after,
            "status": status, "by": by, "seconds": round(seconds, 1)}
