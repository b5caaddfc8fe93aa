#!/usr/bin/env python3
"""Writes the Windows program's icon (.ico) from the same picture as
packaging/tarvennix.svg: a few black discs on white, drawn here pixel by
pixel at 16, 32 and 48 pixels, each a 32-bit bitmap, and at 256 pixels (for
Explorer's large views and high-density screens) as a PNG, the form Windows
expects an image of that size in.
  make_icon.py OUTPUT.ico
"""
import struct
import sys
import zlib

# (centre x, centre y, radius) on the SVG's 64 x 64 canvas.
DISCS = [(24, 28, 10), (44, 18, 5), (46, 44, 7), (16, 50, 3), (33, 52, 2)]
SIZES = [16, 32, 48, 256]


def levels(size):
    """Grey levels (0 black, 255 white) of the picture's rows, top row
    first; four samples a pixel for smooth edges."""
    rows = []
    for row in range(size):
        line = []
        for col in range(size):
            black = 0
            for sy in (0.25, 0.75):
                for sx in (0.25, 0.75):
                    x = (col + sx) * 64.0 / size
                    y = (row + sy) * 64.0 / size
                    if any((x - cx) ** 2 + (y - cy) ** 2 <= r * r for cx, cy, r in DISCS):
                        black += 1
            line.append(255 - black * 255 // 4)
        rows.append(line)
    return rows


def bitmap(size):
    """The image as an icon's bitmap: a header, then rows bottom-up in BGRA,
    then an all-opaque mask."""
    pixels = b"".join(bytes(v for level in line for v in (level, level, level, 255))
                      for line in reversed(levels(size)))
    mask = b"\0" * (((size + 31) // 32) * 4 * size)
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    return header + pixels + mask


def png(size):
    """The image as a PNG: 8-bit RGBA, rows top-down, each unfiltered."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    raw = b"".join(b"\0" + bytes(v for level in line for v in (level, level, level, 255))
                   for line in levels(size))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    images = [png(s) if s == 256 else bitmap(s) for s in SIZES]
    out = struct.pack("<HHH", 0, 1, len(SIZES))
    offset = 6 + 16 * len(SIZES)
    for size, data in zip(SIZES, images):
        # A width or height of 256 is written as 0.
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(images)
    with open(sys.argv[1], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
