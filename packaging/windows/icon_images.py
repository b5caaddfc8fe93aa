#!/usr/bin/env python3
"""Prints the images of a Windows program's icon, as Explorer finds them in
its resources, one "SIZE FORMAT" a line (FORMAT bmp or png), in the order of
the icon's group, after checking that each one decodes to the icon's
picture: the right size, and dark at the centre of each of the picture's
discs that is at least a pixel across at that size, light in a blank corner.
A PNG is decoded here in full (chunk checksums, every row filter), by code
of its own, not the generator's.
  icon_images.py PROGRAM.exe
"""
import struct
import sys
import zlib

# (centre x, centre y, radius) on the 64 x 64 canvas of packaging/tarvennix.svg.
DISCS = [(24, 28, 10), (44, 18, 5), (46, 44, 7), (16, 50, 3), (33, 52, 2)]
BLANK = (60, 4)
RT_ICON, RT_GROUP_ICON = 3, 14


def fail(message):
    sys.exit("icon_images: " + message)


def resources(data):
    """{(type, id): bytes} of a PE file's resources, the first language of
    each."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        fail("not a PE file")
    sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (112 if magic == 0x20B else 96)
    resource_rva = struct.unpack_from("<I", data, directories + 2 * 8)[0]
    table = []
    for i in range(sections):
        at = optional + optional_size + 40 * i
        size, rva, raw_size, raw = struct.unpack_from("<IIII", data, at + 8)
        table.append((rva, max(size, raw_size), raw))

    def offset(rva):
        for start, size, raw in table:
            if start <= rva < start + size:
                return raw + rva - start
        fail("an address outside every section")

    base = offset(resource_rva)

    def entries(directory):
        named, ids = struct.unpack_from("<HH", data, base + directory + 12)
        for i in range(named + ids):
            name, target = struct.unpack_from("<II", data, base + directory + 16 + 8 * i)
            yield name, target

    found = {}
    for kind, types in entries(0):
        if kind not in (RT_ICON, RT_GROUP_ICON) or not types & 0x80000000:
            continue
        for name, languages in entries(types & 0x7FFFFFFF):
            if not languages & 0x80000000:
                continue
            _, leaf = next(entries(languages & 0x7FFFFFFF))
            rva, size = struct.unpack_from("<II", data, base + leaf)
            found[(kind, name)] = data[offset(rva):offset(rva) + size]
    return found


def decode_png(blob):
    """(width, height, rows of (r, g, b, a) tuples), top row first."""
    if blob[:8] != b"\x89PNG\r\n\x1a\n":
        fail("a PNG image without its signature")
    at, header, compressed = 8, None, b""
    while at < len(blob):
        length, = struct.unpack_from(">I", blob, at)
        kind = blob[at + 4:at + 8]
        body = blob[at + 8:at + 8 + length]
        crc, = struct.unpack_from(">I", blob, at + 8 + length)
        if zlib.crc32(kind + body) != crc:
            fail("a PNG chunk whose checksum is wrong: " + kind.decode("latin-1"))
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            compressed += body
        elif kind == b"IEND":
            break
        at += 12 + length
    if header is None:
        fail("a PNG image without its header")
    width, height, depth, colour, _, _, interlace = header
    if (depth, colour, interlace) != (8, 6, 0):
        fail(f"a PNG image that is not 8-bit RGBA without interlacing: {header}")
    raw = zlib.decompress(compressed)
    stride = 4 * width
    if len(raw) != height * (stride + 1):
        fail("a PNG image whose data is not its size")
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up = previous[i]
            corner = previous[i - 4] if i >= 4 else 0
            if kind == 0:
                add = 0
            elif kind == 1:
                add = left
            elif kind == 2:
                add = up
            elif kind == 3:
                add = (left + up) // 2
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                add = left if pa <= pb and pa <= pc else up if pb <= pc else corner
            else:
                fail(f"a PNG row with the unknown filter {kind}")
            line[i] = (line[i] + add) & 0xFF
        rows.append([tuple(line[i:i + 4]) for i in range(0, stride, 4)])
        previous = line
    return width, height, rows


def decode_bitmap(blob, size):
    """(width, height, rows of (r, g, b, a) tuples), top row first, of a
    32-bit icon bitmap."""
    header, width, height, _, bits = struct.unpack_from("<IiiHH", blob, 0)
    if header != 40 or bits != 32 or height != 2 * width:
        fail(f"a bitmap that is not a 32-bit icon image ({width} x {height}, {bits} bits)")
    pixels = blob[40:40 + 4 * width * width]
    if len(pixels) != 4 * width * width:
        fail("a bitmap shorter than its size")
    rows = [[(pixels[at + 2], pixels[at + 1], pixels[at], pixels[at + 3])
             for at in range(4 * width * y, 4 * width * (y + 1), 4)] for y in range(width)]
    return width, width, rows[::-1]


def check_picture(size, rows):
    def grey(x, y):
        r, g, b, a = rows[int(y * size / 64)][int(x * size / 64)]
        if a != 255:
            fail(f"a transparent pixel in the {size}-pixel image")
        return (r + g + b) // 3

    if grey(*BLANK) < 192:
        fail(f"the {size}-pixel image is not light where the picture is blank")
    for cx, cy, r in DISCS:
        if r * size / 64 >= 1 and grey(cx, cy) > 64:
            fail(f"the {size}-pixel image is not dark at the centre of the disc at ({cx}, {cy})")


def main():
    found = resources(open(sys.argv[1], "rb").read())
    groups = sorted(name for kind, name in found if kind == RT_GROUP_ICON)
    if not groups:
        fail("no icon in " + sys.argv[1])
    group = found[(RT_GROUP_ICON, groups[0])]
    _, kind, count = struct.unpack_from("<HHH", group, 0)
    for i in range(count):
        width, height, _, _, _, _, _, image = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
        size = width or 256
        if (height or 256) != size:
            fail(f"an image of {width} x {height}")
        blob = found.get((RT_ICON, image))
        if blob is None:
            fail(f"the {size}-pixel image is missing")
        if blob[:4] == b"\x89PNG":
            form, (w, h, rows) = "png", decode_png(blob)
        else:
            form, (w, h, rows) = "bmp", decode_bitmap(blob, size)
        if (w, h) != (size, size):
            fail(f"the {size}-pixel image is {w} x {h}")
        check_picture(size, rows)
        print(size, form)


if __name__ == "__main__":
    main()
