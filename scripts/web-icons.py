#!/usr/bin/env python3
"""Writes the page's app icons (icon-192.png, icon-512.png) into a directory:
the menu icon's picture (packaging/kavrin.svg: a flag on a green, a ball,
the meter's ladder) drawn at each size, with 4x4 samples a pixel."""
import struct
import sys
import zlib


def shapes():
    # (test(x, y) in the icon's 64-unit square, colour), painted in order.
    def rect(x0, y0, w, h):
        return lambda x, y: x0 <= x < x0 + w and y0 <= y < y0 + h

    def ellipse(cx, cy, rx, ry):
        return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1

    def rounded(r):
        def inside(x, y):
            dx = max(r - x, 0, x - (64 - r))
            dy = max(r - y, 0, y - (64 - r))
            return dx * dx + dy * dy <= r * r
        return inside

    def flag(x, y):
        return 37 <= x <= 55 and abs(y - 18) <= 6 * (55 - x) / 18

    yield rounded(8), (0x1C, 0x2B, 0x1C)
    yield ellipse(32, 50, 27, 9), (0x3C, 0x9A, 0x3C)
    yield ellipse(36, 50, 4, 1.6), (0x10, 0x20, 0x10)
    yield rect(35, 12, 2, 38), (0xE8, 0xE8, 0xE8)
    yield flag, (0xD8, 0x3A, 0x2A)
    yield ellipse(22, 48, 3.2, 3.2), (0xFF, 0xFF, 0xFF)
    for x0, y0, h in ((6, 34, 4), (11, 28, 10), (16, 22, 16), (21, 16, 22)):
        yield rect(x0, y0, 4, h), (0xF0, 0xC0, 0x30)


def render(size):
    painted = list(shapes())
    rows = []
    for py in range(size):
        row = bytearray([0])
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(4):
                for sx in range(4):
                    x = (px + (sx + 0.5) / 4) * 64 / size
                    y = (py + (sy + 0.5) / 4) * 64 / size
                    colour = None
                    for inside, c in painted:
                        if inside(x, y):
                            colour = c
                    if colour:
                        acc[0] += colour[0]
                        acc[1] += colour[1]
                        acc[2] += colour[2]
                        acc[3] += 255
            covered = acc[3] // 255
            row += bytes([acc[0] // covered if covered else 0,
                          acc[1] // covered if covered else 0,
                          acc[2] // covered if covered else 0, acc[3] // 16])
        rows.append(bytes(row))

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


for size in (192, 512):
    with open(f"{sys.argv[1]}/icon-{size}.png", "wb") as out:
        out.write(render(size))
