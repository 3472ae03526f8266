#!/usr/bin/env python3
"""Writes turllabel.bmp: the palette glyph of TUrlLabel.

A 24x24 Windows bitmap, 16 colours (4 bits per pixel, uncompressed, the
standard 16-colour palette): a sheet of paper with a blue underlined link
line and a small pointing hand over it. Run it from any directory; it
writes next to itself. Standard library only.

Grid legend (palette index):
  '.' silver (7, the palette's background)   'K' black (0)
  'w' white (15)    'g' grey (8)    'B' blue (12)    'N' navy (4)
"""

import os
import struct

# The standard 16-colour palette as (red, green, blue), index order.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
INDEX = {".": 7, "K": 0, "w": 15, "g": 8, "B": 12, "N": 4}

GRID = """
........................
..gggggggggggggggg......
..gwwwwwwwwwwwwwwwgK....
..gwwwwwwwwwwwwwwwgwK...
..gwwwwwwwwwwwwwwwggggK.
..gwwwwwwwwwwwwwwwwwwwK.
..gwwBBwBBwBBwwwwwwwwwK.
..gwwBBwBBwBBwBwwBBwwwK.
..gwwBBwBBwBBwBwBwwBwwK.
..gwwwBBwBBwwwBwBwwBwwK.
..gwwwBBwBBwwwBwwBBwwwK.
..gwwNNNNNNNNNNNNNNNwwK.
..gwwwwwwwwwwwwwwwwwwwK.
..gwwwwwwwwwKKKwwwwwwwK.
..gwwwwwwwwKwwwKwwwwwwK.
..gwwwwwwwwKwwwKKKKwwwK.
..gwwwwwwwwKwwwKwwwKKwK.
..gwwwwKKwwKwwwKwwwKwKK.
..gwwwKwwKKKwwwwwwwwwwK.
..gwwwwKwwwKwwwwwwwwwwK.
..gwwwwwKwwwwwwwwwwwwKK.
..gwwwwwwKwwwwwwwwwwK.K.
..gKKKKKKKKKKKKKKKKKKKK.
........................
"""

SIZE = 24


def rows():
    lines = GRID.strip("\n").split("\n")
    assert len(lines) == SIZE, len(lines)
    for y, line in enumerate(lines):
        assert len(line) == SIZE, (y, len(line))
        assert set(line) <= set(INDEX), (y, line)
    return lines


def bitmap():
    row_bytes = (SIZE * 4 + 31) // 32 * 4
    pixels = bytearray()
    for line in reversed(rows()):  # bottom-up
        row = bytearray()
        for x in range(0, SIZE, 2):
            row.append(INDEX[line[x]] << 4 | INDEX[line[x + 1]])
        row.extend(b"\0" * (row_bytes - len(row)))
        pixels += row
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    offset = 14 + 40 + len(palette)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 4, 0, len(pixels), 2835, 2835, 16, 0)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return header + info + palette + bytes(pixels)


if __name__ == "__main__":
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "turllabel.bmp")
    with open(out, "wb") as f:
        f.write(bitmap())
