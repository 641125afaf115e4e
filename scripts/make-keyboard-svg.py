#!/usr/bin/env python3
"""Draws a keyboard picture from its layout file.

The key rectangles of the layout are the keycaps of the picture, so what the
program outlines and colours on screen is exactly what the picture shows.
The picture is SVG, rendered to PNG with the skin images.

Run: python3 scripts/make-keyboard-svg.py LAYOUT.xml OUT.svg
"""
import sys
import xml.etree.ElementTree as ElementTree
from xml.sax.saxutils import escape

FONT = "Open Sans, Liberation Sans, sans-serif"
BODY_RADIUS = 14
CAP_RADIUS = 4


def parse_rect(text):
    x, y, w, h = (int(part) for part in text.split("#"))
    return x, y, w, h


def keycap(key):
    x, y, w, h = parse_rect(key.get("rect"))
    name = key.get("name")
    # Single characters sit in the middle of the cap, words in its top left,
    # as printed on most keyboards.
    short = len(name) == 1
    size = 13 if short else 9.5
    if short:
        tx, ty, anchor = x + w / 2, y + h / 2 + size * 0.36, "middle"
    else:
        tx, ty, anchor = x + 5, y + 5 + size, "start"
    return (
        f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{CAP_RADIUS}" fill="url(#cap)" stroke="#0e1013" stroke-width="1"/>\n'
        f'<rect x="{x + 3}" y="{y + 2}" width="{w - 6}" height="{h - 7}" rx="{CAP_RADIUS - 1}" fill="url(#face)"/>\n'
        f'<text x="{tx:.1f}" y="{ty:.1f}" font-size="{size}" text-anchor="{anchor}">{escape(name)}</text>\n'
    )


def main():
    layout, out = sys.argv[1], sys.argv[2]
    keyboard = ElementTree.parse(layout).getroot().find("Keyboard")
    width, height = int(keyboard.get("width")), int(keyboard.get("height"))
    parts = [
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" viewBox="0 0 {width} {height}">\n',
        "<defs>\n"
        '<linearGradient id="body" x1="0" y1="0" x2="0" y2="1">'
        '<stop offset="0" stop-color="#2a2e35"/><stop offset="1" stop-color="#15171b"/></linearGradient>\n'
        '<linearGradient id="cap" x1="0" y1="0" x2="0" y2="1">'
        '<stop offset="0" stop-color="#23262c"/><stop offset="1" stop-color="#121417"/></linearGradient>\n'
        '<linearGradient id="face" x1="0" y1="0" x2="0" y2="1">'
        '<stop offset="0" stop-color="#3a3f48"/><stop offset="1" stop-color="#2b2f36"/></linearGradient>\n'
        "</defs>\n",
        f'<rect x="1" y="1" width="{width - 2}" height="{height - 2}" rx="{BODY_RADIUS}" fill="url(#body)" '
        'stroke="#4a505a" stroke-width="2"/>\n',
        f'<rect x="6" y="6" width="{width - 12}" height="{height - 12}" rx="{BODY_RADIUS - 4}" fill="#0f1114"/>\n',
        f'<g font-family="{FONT}" fill="#d7dce4">\n',
    ]
    parts += [keycap(key) for key in keyboard.find("KeyItems").findall("key")]
    parts.append("</g>\n</svg>\n")
    with open(out, "w", encoding="utf-8") as file:
        file.write("".join(parts))
    return 0


if __name__ == "__main__":
    sys.exit(main())
