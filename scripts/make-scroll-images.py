#!/usr/bin/env python3
"""Draws the library's two scroll-bar strips (resources 101 and 102).

img_scroll_h.png, 22 x 20: the horizontal bar's grid of three columns of 7
pixels by four rows of 5 pixels; row 0 unused, row 1 the thumb, row 2 the
thumb under the pointer, row 3 the thumb being dragged.
img_scroll_v.png, 28 x 239: the vertical bar's four frames of 7 pixels side
by side; frame 0 the track, frame 1 the thumb under the pointer, frame 2 the
thumb, frame 3 unused (disabled look).

Run: python3 scripts/make-scroll-images.py ui/core/res
"""
import struct
import sys
import zlib
from pathlib import Path


def png(width, height, pixel):
    """A PNG (8-bit RGBA) whose pixel (x, y) is pixel(x, y) -> (r, g, b, a)."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # no filter
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def rounded(colour, along, across, length, thickness):
    """colour inside a pill of the given length and thickness, clear outside."""
    radius = thickness / 2.0
    centre_across = (thickness - 1) / 2.0
    centre_along = min(max(along, radius - 0.5), length - radius - 0.5)
    distance = ((along - centre_along) ** 2 + (across - centre_across) ** 2) ** 0.5
    coverage = max(0.0, min(1.0, radius + 0.5 - distance))
    r, g, b, a = colour
    return (r, g, b, int(round(a * coverage)))


TRACK = (0x30, 0x30, 0x34, 0x60)
THUMB = (0x80, 0x84, 0x8C, 0xE0)
THUMB_HOVER = (0xA8, 0xAC, 0xB4, 0xF0)
THUMB_DRAGGED = (0x10, 0xA8, 0xFD, 0xFF)
DISABLED = (0x50, 0x50, 0x50, 0x80)


def vertical(x, y):
    frame, across = divmod(x, 7)
    colour = (TRACK, THUMB_HOVER, THUMB, DISABLED)[frame]
    return rounded(colour, y, across, 239, 7)


def horizontal(x, y):
    row, across = divmod(y, 5)
    if row == 0:
        return (0, 0, 0, 0)
    colour = (None, THUMB, THUMB_HOVER, THUMB_DRAGGED)[row]
    return rounded(colour, x % 7, across, 7, 5)


def main():
    folder = Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "img_scroll_h.png").write_bytes(png(22, 20, horizontal))
    (folder / "img_scroll_v.png").write_bytes(png(28, 239, vertical))


if __name__ == "__main__":
    main()
