#!/usr/bin/env python3
"""Writes propbmp.bmp: the picture of the open-with and properties dialogs.

A 32x32 Windows bitmap with a 256-entry colour table (8 bits a pixel): a globe
with green land, blue sea, a graticule and a soft highlight, lit from the upper
left, on a light tile with a thin frame. The globe is computed, not drawn by
hand: every pixel inside the disc is mapped to a point on a sphere and coloured
by its longitude, latitude and the light that falls on it. Run it from any
directory; it writes next to itself. Standard library only.
"""

import math
import os
import struct

SIZE = 32
CENTRE = 15.5
RADIUS = 12.6
# The globe turns this far so that a continent faces the viewer.
SPIN = math.radians(-20.0)
TILT = math.radians(18.0)
LIGHT = (-0.55, -0.6, 0.58)  # towards the upper left, out of the picture

SHADES = 16  # brightness steps of the sea and of the land


def rgb(r, g, b):
    return (int(r), int(g), int(b))


def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


# The colour table: fixed colours first, then the sea and land ramps; the rest
# of the 256 entries stay black, unused.
TILE = rgb(0xEE, 0xF2, 0xF7)
TILE_SHADE = rgb(0xD8, 0xE0, 0xEA)
FRAME_LIGHT = rgb(0xFF, 0xFF, 0xFF)
FRAME_DARK = rgb(0xA8, 0xB4, 0xC4)
OUTLINE = rgb(0x1C, 0x3A, 0x6E)
GRID = rgb(0x9C, 0xC4, 0xEC)
GRID_LAND = rgb(0x8E, 0xC8, 0x8A)
SHADOW = rgb(0xC4, 0xCD, 0xD9)

FIXED = [TILE, TILE_SHADE, FRAME_LIGHT, FRAME_DARK, OUTLINE, GRID, GRID_LAND, SHADOW]
SEA_DARK, SEA_LIGHT = rgb(0x0E, 0x2E, 0x78), rgb(0x6A, 0xB0, 0xF4)
LAND_DARK, LAND_LIGHT = rgb(0x1A, 0x50, 0x1C), rgb(0x8C, 0xD8, 0x6C)
SEA = [mix(SEA_DARK, SEA_LIGHT, i / (SHADES - 1)) for i in range(SHADES)]
LAND = [mix(LAND_DARK, LAND_LIGHT, i / (SHADES - 1)) for i in range(SHADES)]
PALETTE = FIXED + SEA + LAND
PALETTE += [(0, 0, 0)] * (256 - len(PALETTE))
assert len(PALETTE) == 256

I_TILE, I_TILE_SHADE, I_FRAME_LIGHT, I_FRAME_DARK, I_OUTLINE, I_GRID, I_GRID_LAND, I_SHADOW = range(8)
I_SEA = len(FIXED)
I_LAND = I_SEA + SHADES

# Land as blobs on the sphere: (longitude, latitude, radius), in degrees.
CONTINENTS = [
    (-95, 45, 28), (-75, 20, 14), (-60, -12, 22), (-65, -35, 12),   # the Americas
    (15, 48, 18), (20, 8, 24), (28, -22, 16),                        # Europe, Africa
    (80, 50, 30), (105, 25, 18), (135, -25, 17),                      # Asia, Australia
    (-40, 72, 12),                                                    # Greenland
]


def angular_distance(lon1, lat1, lon2, lat2):
    lon1, lat1, lon2, lat2 = map(math.radians, (lon1, lat1, lon2, lat2))
    c = (math.sin(lat1) * math.sin(lat2) +
         math.cos(lat1) * math.cos(lat2) * math.cos(lon1 - lon2))
    return math.degrees(math.acos(max(-1.0, min(1.0, c))))


def is_land(lon, lat):
    return any(angular_distance(lon, lat, clon, clat) < r for clon, clat, r in CONTINENTS)


def sphere_point(x, y):
    """The unit-sphere point seen at pixel centre (x, y), or None off the disc."""
    dx = (x + 0.5 - CENTRE - 0.5) / RADIUS
    dy = (y + 0.5 - CENTRE - 0.5) / RADIUS
    d2 = dx * dx + dy * dy
    if d2 > 1.0:
        return None
    return dx, dy, math.sqrt(1.0 - d2)


def lon_lat(nx, ny, nz):
    # Undo the tilt (about the x axis), then read longitude and latitude.
    y = ny * math.cos(TILT) - nz * math.sin(TILT)
    z = ny * math.sin(TILT) + nz * math.cos(TILT)
    lat = math.degrees(math.asin(max(-1.0, min(1.0, -y))))
    lon = math.degrees(math.atan2(nx, z) + SPIN)
    return lon, lat


def on_graticule(lon, lat):
    step = 30.0
    near = lambda v: abs((v + step / 2) % step - step / 2)
    return near(lon) < 2.6 or near(lat) < 2.4


def pixel(x, y):
    edge = x in (0, SIZE - 1) or y in (0, SIZE - 1)
    if edge:
        return I_FRAME_LIGHT if x == 0 or y == 0 else I_FRAME_DARK
    p = sphere_point(x, y)
    if p is None:
        # A rim one pixel wide around the disc, then a soft shadow to the lower right.
        dx, dy = x - CENTRE, y - CENTRE
        dist = math.hypot(dx, dy)
        if dist <= RADIUS + 0.9:
            return I_OUTLINE
        sx, sy = x - CENTRE - 1.5, y - CENTRE - 1.5
        if math.hypot(sx, sy) <= RADIUS + 0.9:
            return I_SHADOW
        return I_TILE_SHADE if x + y > 48 else I_TILE
    nx, ny, nz = p
    lon, lat = lon_lat(nx, ny, nz)
    land = is_land(lon, lat)
    if on_graticule(lon, lat) and nz > 0.25:
        return I_GRID_LAND if land else I_GRID
    light = nx * LIGHT[0] + ny * LIGHT[1] + nz * LIGHT[2]
    length = math.sqrt(sum(c * c for c in LIGHT))
    brightness = max(0.0, min(1.0, 0.25 + 0.85 * light / length))
    step = min(SHADES - 1, int(brightness * SHADES))
    return (I_LAND if land else I_SEA) + step


def bmp_bytes():
    rows = [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]
    stride = (SIZE + 3) // 4 * 4
    pixels = b"".join(bytes(row) + b"\0" * (stride - SIZE) for row in reversed(rows))  # bottom-up
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    offset = 14 + 40 + len(table)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 8, 0, len(pixels), 2835, 2835, 256, 0)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return header + info + table + pixels


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "propbmp.bmp")
    with open(out, "wb") as f:
        f.write(bmp_bytes())


if __name__ == "__main__":
    main()
