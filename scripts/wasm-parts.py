#!/usr/bin/env python3
"""What a WebAssembly module holds, part by part.

    wasm-parts.py MODULE.wasm [--functions N]

The module must carry its function names (linked with --profiling-funcs).
Prints the bytes of each section, then the code's bytes by the part of the
program each function comes from (its name: the three programs, core, the
web platform, the C++ library, its exception and RTTI support, the C
library, Asyncify's own helpers), and with --functions the N largest.
"""
import re
import sys


def leb(data, at):
    value = shift = 0
    while True:
        byte = data[at]
        at += 1
        value |= (byte & 0x7F) << shift
        shift += 7
        if not byte & 0x80:
            return value, at


SECTIONS = {0: "custom", 1: "type", 2: "import", 3: "function", 4: "table", 5: "memory",
            6: "global", 7: "export", 8: "start", 9: "element", 10: "code", 11: "data",
            12: "data count"}

# The first pattern a function's name matches names its part.
PARTS = [
    ("asyncify's helpers", r"^asyncify_|^emscripten_.*sleep|^Asyncify"),
    ("kavrin (game/)", r"golf::kavrin::"),
    ("tolvek (practice/)", r"golf::tolvek::"),
    ("murzel (range/)", r"golf::murzel::"),
    ("web platform (platform/web/)", r"golf::(WebPlatform|web_command|keydown|runInBrowser)|^golf_|golf::\(anonymous namespace\)::running"),
    ("core (core/, platform/)", r"golf::"),
    ("C++ exceptions and RTTI (libc++abi)", r"__cxa_|__cxxabiv1|__gxx_|_Unwind|__dynamic_cast|typeinfo|demangle|itanium_demangle"),
    ("C++ library (libc++)", r"^std::|^void std::|^bool std::|^char std::|^int std::|^unsigned|^long|std::__2::"),
    ("C library (libc, malloc)", r".*"),
]


def functions(data):
    at = 8
    imported = 0
    bodies = []
    names = {}
    sections = []
    while at < len(data):
        sid = data[at]
        size, body = leb(data, at + 1)
        end = body + size
        name = SECTIONS.get(sid, str(sid))
        if sid == 0:
            length, n = leb(data, body)
            name = f"custom {data[n:n + length].decode()}"
            if data[n:n + length] == b"name":
                p = n + length
                while p < end:
                    kind = data[p]
                    sub_size, p = leb(data, p + 1)
                    sub_end = p + sub_size
                    if kind == 1:
                        count, q = leb(data, p)
                        for _ in range(count):
                            index, q = leb(data, q)
                            length, q = leb(data, q)
                            names[index] = data[q:q + length].decode("utf-8", "replace")
                            q += length
                    p = sub_end
        elif sid == 2:
            count, q = leb(data, body)
            for _ in range(count):
                for _ in range(2):
                    length, q = leb(data, q)
                    q += length
                kind = data[q]
                q += 1
                if kind == 0:
                    _, q = leb(data, q)
                    imported += 1
                elif kind == 1:
                    q += 1
                    flags, q = leb(data, q)
                    _, q = leb(data, q)
                    if flags & 1:
                        _, q = leb(data, q)
                elif kind == 2:
                    flags, q = leb(data, q)
                    _, q = leb(data, q)
                    if flags & 1:
                        _, q = leb(data, q)
                elif kind == 3:
                    q += 2
        elif sid == 10:
            count, q = leb(data, body)
            for _ in range(count):
                length, q2 = leb(data, q)
                bodies.append(q2 + length - q)
                q = q2 + length
        sections.append((name, end - at))
        at = end
    return sections, [(names.get(imported + i, f"function {imported + i}"), size) for i, size in enumerate(bodies)]


def main(path, top):
    data = open(path, "rb").read()
    sections, funcs = functions(data)
    print(f"{path}: {len(data):,} bytes")
    for name, size in sections:
        print(f"  {name:24} {size:>9,}")
    totals = {part: [0, 0] for part, _ in PARTS}
    for name, size in funcs:
        for part, pattern in PARTS:
            if re.search(pattern, name):
                totals[part][0] += size
                totals[part][1] += 1
                break
    code = sum(size for _, size in funcs)
    print(f"code by part ({len(funcs)} functions, {code:,} bytes):")
    for part, (size, count) in sorted(totals.items(), key=lambda t: -t[1][0]):
        print(f"  {part:38} {size:>9,} bytes {100 * size / code:5.1f}%  {count:5} functions")
    if top:
        print(f"the {top} largest functions:")
        for name, size in sorted(funcs, key=lambda f: -f[1])[:top]:
            print(f"  {size:>8,}  {name[:110]}")


if __name__ == "__main__":
    args = sys.argv[1:]
    top = 0
    if "--functions" in args:
        i = args.index("--functions")
        top = int(args[i + 1])
        del args[i:i + 2]
    if len(args) != 1:
        sys.exit(__doc__)
    main(args[0], top)
