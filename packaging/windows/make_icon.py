#!/usr/bin/env python3
"""Writes the Windows program's icon (.ico) from the same picture as
packaging/tarvennix.svg: a few black discs on white, drawn here pixel by
pixel at 16, 32 and 48 pixels, each a 32-bit image.
  make_icon.py OUTPUT.ico
"""
import struct
import sys

# (centre x, centre y, radius) on the SVG's 64 x 64 canvas.
DISCS = [(24, 28, 10), (44, 18, 5), (46, 44, 7), (16, 50, 3), (33, 52, 2)]


def image(size):
    """Rows bottom-up, BGRA, as an icon's bitmap stores them; four samples a
    pixel for smooth edges."""
    rows = []
    for row in range(size - 1, -1, -1):
        line = bytearray()
        for col in range(size):
            black = 0
            for sy in (0.25, 0.75):
                for sx in (0.25, 0.75):
                    x = (col + sx) * 64.0 / size
                    y = (row + sy) * 64.0 / size
                    if any((x - cx) ** 2 + (y - cy) ** 2 <= r * r for cx, cy, r in DISCS):
                        black += 1
            level = 255 - black * 255 // 4
            line += bytes((level, level, level, 255))
        rows.append(bytes(line))
    pixels = b"".join(rows)
    mask = b"\0" * (((size + 31) // 32) * 4 * size)  # all opaque
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    return header + pixels + mask


def main():
    sizes = [16, 32, 48]
    images = [image(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for size, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(images)
    with open(sys.argv[1], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
