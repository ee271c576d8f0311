"""The list of equivalent mutants, and the report of a run.

A mutant is known by its file and its edit: the line before and after, as
`cxx_mutants.edit_lines` gives it (indentation dropped, blanks made one).
"""
import collections
import os

# What a mutant's run may end in.
KILLED, SURVIVED, TIMEOUT = "killed", "survived", "timeout"
EQUIVALENT, UNBUILT, NOT_RUN = "equivalent", "unbuilt", "not run"
_COLUMNS = [KILLED, TIMEOUT, SURVIVED, EQUIVALENT, UNBUILT, NOT_RUN]
# The verdicts --retry judges again: an equivalent one too, since the list
# may have changed (it is told again from the list, or judged).
AGAIN = (SURVIVED, TIMEOUT, NOT_RUN, EQUIVALENT)


def read_equivalents(path):
    """{(file, before, after): reason} from the list kept in the tree:

        file
          - the line before
          + the line after
          why: the reason, on as many indented lines as it takes
    """
    found = {}
    if not os.path.exists(path):
        return found
    entry = None

    def close():
        if entry and entry.get("before") is not None and entry.get("after") is not None:
            found[(entry["file"], entry["before"], entry["after"])] = " ".join(entry["why"])

    with open(path, encoding="utf-8") as text:
        for number, raw in enumerate(text, 1):
            line = raw.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            if not line[0].isspace():
                close()
                entry = {"file": line.strip(), "before": None, "after": None, "why": []}
                continue
            if entry is None:
                raise ValueError(f"{path}:{number}: an edit before its file")
            body = line.strip()
            if body.startswith("- ") or body == "-":
                entry["before"] = body[2:]
            elif body.startswith("+ ") or body == "+":
                entry["after"] = body[2:]
            elif body.startswith("why:"):
                entry["why"].append(body[4:].strip())
            else:
                entry["why"].append(body)
    close()
    return found


def caught_share(counts):
    judged = counts[KILLED] + counts[TIMEOUT] + counts[SURVIVED]
    return None if judged == 0 else (counts[KILLED] + counts[TIMEOUT]) / judged


def _row(name, counts, width):
    share = caught_share(counts)
    cells = "".join(f"{counts[c]:>11}" for c in _COLUMNS)
    return f"{name:<{width}}{cells}{'' if share is None else f'{100 * share:9.1f} %'}"


def _directories(path, roots):
    """The directories a file's figures count in: its own and each above it
    up to the root it was chosen by."""
    root = max((r for r in roots if path.startswith(r)), key=len, default=os.path.dirname(path) + "/")
    found = []
    directory = os.path.dirname(path) + "/"
    while directory.startswith(root):
        found.append(directory)
        if directory == root:
            break
        directory = os.path.dirname(directory.rstrip("/")) + "/"
    return found


def write(results, roots, header, equivalents_unused):
    """The report as text: figures per directory and per file, then every
    survivor with its edit, the mutants that timed out, and the equivalent
    ones with their reasons."""
    by_file = collections.defaultdict(collections.Counter)
    by_dir = collections.defaultdict(collections.Counter)
    for r in results:
        by_file[r["file"]][r["status"]] += 1
        for d in _directories(r["file"], roots):
            by_dir[d][r["status"]] += 1
    names = list(by_dir) + list(by_file)
    width = max([len(n) for n in names] + [20]) + 2
    heading = f"{'':<{width}}" + "".join(f"{c:>11}" for c in _COLUMNS) + "   caught"
    out = [header, "", "By directory", heading]
    out += [_row(d, by_dir[d], width) for d in sorted(by_dir)]
    out += ["", "By file", heading]
    out += [_row(f, by_file[f], width) for f in sorted(by_file)]

    def listing(title, status, detail):
        chosen = sorted((r for r in results if r["status"] == status),
                        key=lambda r: (r["file"], r["line"], r["after"]))
        if not chosen:
            return
        out.extend(["", f"{title} ({len(chosen)})"])
        for r in chosen:
            out.append(f"  {r['file']}:{r['line']}  {r['kind']}{detail(r)}")
            out.append(f"    - {r['before']}")
            out.append(f"    + {r['after']}")

    listing("Survivors", SURVIVED, lambda r: "")
    listing("Timed out", TIMEOUT, lambda r: f"  ({r.get('by', '')})")
    listing("Equivalent", EQUIVALENT, lambda r: f"\n      why: {r.get('by', '')}")
    if equivalents_unused:
        out.extend(["", "Entries of the equivalent list that no mutant of these files matches"])
        for file, before, after in equivalents_unused:
            out.extend([f"  {file}", f"    - {before}", f"    + {after}"])
    return "\n".join(out) + "\n"
