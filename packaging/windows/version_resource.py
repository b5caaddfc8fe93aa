#!/usr/bin/env python3
"""Prints the file version in a Windows program's version resource, as
MAJOR.MINOR.PATCH.BUILD, from its VS_FIXEDFILEINFO (found by its signature).
  version_resource.py PROGRAM.exe
"""
import struct
import sys

data = open(sys.argv[1], "rb").read()
at = data.find(struct.pack("<I", 0xFEEF04BD))
if at < 0:
    sys.exit("no version resource in " + sys.argv[1])
_, ms, ls = struct.unpack_from("<III", data, at + 4)
print(f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}")
