#!/usr/bin/env python3
"""Writes turllabel.bmp: the palette glyph of TUrlLabel.

A 24x24 Windows bitmap, 16 colours (4 bits per pixel, uncompressed, the
standard 16-colour palette): a white label with blue underlined link text
and a hand pointing at it. Run it from any directory; it
writes next to itself. Standard library only.

Legend of the pictures below (palette index):
  '.' silver (7, the background)  'K' black (0)  'w' white (15)
  'g' grey (8)  'B' blue (12)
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
INDEX = {".": 7, "K": 0, "w": 15, "g": 8, "B": 12}

SIZE = 24

# A small "w" for the link text.
LETTER_W = """
B...B
B...B
B.B.B
.B.B.
"""

# A hand whose index finger points up at the link; '.' leaves what is below.
HAND = """
...KK.....
..KwwK....
..KwwK....
..KwwKKK..
..KwwKwwKK
KKKwwKwwKwK
KwKwwwwwwwK
KwwwwwwwwwK
.KwwwwwwwwK
..KwwwwwwK.
..KwwwwwwK.
..KKKKKKKK.
"""


def picture(text):
    return [line for line in text.strip("\n").split("\n")]


def blit(canvas, art, left, top):
    for dy, line in enumerate(picture(art)):
        for dx, ch in enumerate(line):
            if ch != ".":
                canvas[top + dy][left + dx] = ch


def rows():
    canvas = [["."] * SIZE for _ in range(SIZE)]
    # The label: a white field with a sunken frame.
    for y in range(2, 15):
        for x in range(1, 23):
            edge_light = y == 2 or x == 1
            edge_dark = y == 14 or x == 22
            canvas[y][x] = "g" if edge_light else "K" if edge_dark else "w"
    for left in (3, 9, 15):
        blit(canvas, LETTER_W, left, 5)
    for x in range(3, 20):
        canvas[10][x] = "B"  # the underline
    blit(canvas, HAND, 11, 11)
    lines = ["".join(r) for r in canvas]
    assert all(len(line) == SIZE for line in lines)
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
