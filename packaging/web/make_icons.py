#!/usr/bin/env python3
"""Writes the site's icons, icon-192.png and icon-512.png, into a folder:
the picture of packaging/tarvennix.svg drawn pixel by pixel, as the
Windows icon is (packaging/windows/make_icon.py).
  make_icons.py FOLDER
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'windows'))
import make_icon  # noqa: E402


def main():
    for size in (192, 512):
        with open(os.path.join(sys.argv[1], 'icon-%d.png' % size), 'wb') as f:
            f.write(make_icon.png(size))


if __name__ == '__main__':
    main()
