#!/usr/bin/env python3
"""Writes handpoint.cur: the link controls' hand cursor.

A 32x32 monochrome Windows cursor with one image: a hand whose index finger
points up, hot spot on the finger tip. Run it from any directory; it writes
next to itself. Standard library only.

Grid legend:  '#' black   'o' white   '.' transparent
"""

import os
import struct

HOT_SPOT = (12, 5)

GRID = """
................................
................................
................................
................................
................................
...........###..................
..........#ooo#.................
..........#ooo#.................
..........#ooo#.................
..........#ooo#.................
..........#ooo#.................
..........#ooo####..............
..........#ooo#ooo####..........
..........#ooo#ooo#ooo###.......
..........#ooo#ooo#ooo#oo#......
.....###..#ooo#ooo#ooo#oo#......
....#ooo#.#oooooooooooooo#......
....#oooo##ooooooooooooooo#.....
.....#oooo#ooooooooooooooo#.....
......#ooo#ooooooooooooooo#.....
.......#oooooooooooooooooo#.....
........#ooooooooooooooooo#.....
.........#ooooooooooooooo#......
..........#oooooooooooooo#......
...........#oooooooooooo#.......
............#ooooooooooo#.......
............#############.......
............#ooooooooooo#.......
............#############.......
................................
................................
................................
"""

SIZE = 32


def rows():
    lines = [line for line in GRID.strip("\n").split("\n")]
    assert len(lines) == SIZE, len(lines)
    for y, line in enumerate(lines):
        assert len(line) == SIZE, (y, len(line))
        assert set(line) <= set("#o."), (y, line)
    return lines


def pack_row(bits):
    """One bit a pixel, most significant bit first, padded to 32 bits."""
    out = bytearray(SIZE // 8)
    for x, bit in enumerate(bits):
        if bit:
            out[x // 8] |= 0x80 >> (x % 8)
    return bytes(out)


def build():
    lines = rows()
    hx, hy = HOT_SPOT
    assert lines[hy][hx] != ".", "the hot spot must lie on the hand"

    # Windows reads the masks against the palette black (0) / white (1):
    # AND 0 XOR 0 black, AND 0 XOR 1 white, AND 1 XOR 0 transparent.
    xor_rows = [pack_row([c == "o" for c in line]) for line in lines]
    and_rows = [pack_row([c == "." for c in line]) for line in lines]
    # Bitmap rows are stored bottom-up.
    xor_data = b"".join(reversed(xor_rows))
    and_data = b"".join(reversed(and_rows))
    palette = bytes([0, 0, 0, 0, 255, 255, 255, 0])

    info_header = struct.pack(
        "<IiiHHIIiiII",
        40,  # header size
        SIZE,  # width
        SIZE * 2,  # height of XOR and AND masks together
        1,  # planes
        1,  # bits per pixel
        0,  # BI_RGB
        len(xor_data) + len(and_data),
        0,
        0,
        2,  # colours used
        0,
    )
    image = info_header + palette + xor_data + and_data

    icon_dir = struct.pack("<HHH", 0, 2, 1)  # reserved, type 2 = cursor, one image
    offset = len(icon_dir) + 16
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 2, 0, hx, hy, len(image), offset)
    return icon_dir + entry + image


def main():
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "handpoint.cur")
    with open(path, "wb") as f:
        f.write(build())
    print("wrote", path)


if __name__ == "__main__":
    main()
