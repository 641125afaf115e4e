#!/usr/bin/env python3
"""Writes the program's private font: one face split out of a font collection.

GDI+ does not take a .ttc collection as a private font file, so the face is
saved on its own, with its own names, as an OpenType file.

Run: python3 scripts/make-font.py COLLECTION.ttc "Family Name" OUT.otf
"""
import sys

from fontTools.ttLib import TTCollection


def main():
    collection, family, out = sys.argv[1], sys.argv[2], sys.argv[3]
    for font in TTCollection(collection).fonts:
        if font["name"].getDebugName(1) == family:
            font.save(out)
            return 0
    print(f"{collection} has no face named {family!r}", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
