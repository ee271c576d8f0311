#!/usr/bin/env python3
"""Names the files of a built site by their content.

    web-names.py SITE KEPT...

Every file of SITE but the KEPT ones (paths from SITE: the pages' entry
points and whatever must keep its name) is renamed name.<hash>.ext, the
hash the first 12 hex digits of the SHA-256 of its content, and every
reference to it is rewritten. A reference is a quoted string ("", '' or
``) that is the file's path: from the site's root in a page or a script
(whose addresses resolve against the page or the worker, all at the root),
from the file's own directory in a style sheet, a JSON file or a manifest.
A file is named after the files it refers to, so that a change anywhere
changes the name of the file changed and of every file that leads to it.
Prints each new name, one "old new" line a file.
"""
import hashlib
import os
import re
import sys

TEXT = {".html", ".js", ".mjs", ".css", ".json", ".webmanifest"}
FROM_ROOT = {".html", ".js", ".mjs"}


def site_files(site):
    found = []
    for directory, _, names in os.walk(site):
        for name in names:
            found.append(os.path.relpath(os.path.join(directory, name), site).replace(os.sep, "/"))
    return sorted(found)


def seen_from(referrer, target):
    """How `referrer` spells the path of `target`."""
    if os.path.splitext(referrer)[1] in FROM_ROOT:
        return target
    return os.path.relpath(target, os.path.dirname(referrer) or ".").replace(os.sep, "/")


def reference(spelling):
    return re.compile(r"(?<=[\"'`])" + re.escape(spelling) + r"(?=[\"'`?#])")


def hashed_name(path, content):
    digest = hashlib.sha256(content).hexdigest()[:12]
    directory, name = os.path.split(path)
    stem, ext = os.path.splitext(name)
    return os.path.join(directory, f"{stem}.{digest}{ext}").replace(os.sep, "/")


def main(site, kept):
    files = site_files(site)
    missing = sorted(set(kept) - set(files))
    if missing:
        sys.exit(f"web-names: no such file to keep: {' '.join(missing)}")
    texts = {}
    refers = {}
    for path in files:
        if os.path.splitext(path)[1] not in TEXT:
            refers[path] = []
            continue
        with open(os.path.join(site, path), encoding="utf-8") as f:
            texts[path] = f.read()
        # (A kept file keeps its name: nothing to rewrite, nothing to wait for.)
        refers[path] = [t for t in files if t != path and t not in kept
                        and reference(seen_from(path, t)).search(texts[path])]

    # Each file after those it refers to.
    order = []
    state = {}

    def visit(path, trail):
        if state.get(path) == "done":
            return
        if state.get(path) == "visiting":
            sys.exit(f"web-names: files refer to each other: {' -> '.join(trail + [path])}")
        state[path] = "visiting"
        for target in refers[path]:
            visit(target, trail + [path])
        state[path] = "done"
        order.append(path)

    for path in files:
        visit(path, [])

    names = {}
    for path in order:
        if path in texts:
            text = texts[path]
            for target in refers[path]:
                text = reference(seen_from(path, target)).sub(
                    seen_from(path, names[target]), text)
            content = text.encode("utf-8")
        else:
            with open(os.path.join(site, path), "rb") as f:
                content = f.read()
        names[path] = path if path in kept else hashed_name(path, content)
        if names[path] != path:
            os.remove(os.path.join(site, path))
        with open(os.path.join(site, names[path]), "wb") as f:
            f.write(content)
    for path in files:
        print(path, names[path])


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    main(sys.argv[1], set(sys.argv[2:]))
