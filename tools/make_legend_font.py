#!/usr/bin/env python3
"""Writes assets/legend_font.bin, the window's own font for the legend under the screen, from GNU
Unifont.

Run once by a developer whenever data/messages.tsv gains a character; the build only embeds the
result:

    apt-get install xfonts-unifont
    python3 tools/make_legend_font.py     # writes assets/legend_font.bin

It reads /usr/share/fonts/X11/misc/unifont.pcf.gz from the Debian package xfonts-unifont (GNU
Unifont, GPL-2+), with the PCF reader of make_font.py. The font holds printable ASCII, U+FFFD
(drawn for a character it lacks) and every character of data/messages.tsv, so that each English
text and each Japanese text of the table can be drawn.

Layout of legend_font.bin (all integers little-endian):
    header, 8 bytes: "VLGF", u16 version (1), u16 glyph count
    glyphs sorted by code point, 38 bytes each: u32 code point, u8 width (8 or 16), u8 0,
        16 rows of u16, bit 15 the leftmost pixel
"""

import argparse
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_font  # noqa: E402  (the PCF reader)

FONT = "/usr/share/fonts/X11/misc/unifont.pcf.gz"
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
MAGIC = b"VLGF"
VERSION = 1
HEIGHT = 16


def table_characters(path):
    """Every character of the message table's texts (comment lines and the header left out)."""
    chars = set()
    with open(path, encoding="utf-8") as f:
        lines = [line for line in f.read().splitlines() if line and not line.startswith("#")]
    for line in lines[1:]:
        for field in line.split("\t")[1:]:
            chars.update(field)
    return chars


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("-o", "--output", default=os.path.join(ROOT, "assets", "legend_font.bin"))
    parser.add_argument("--table", default=os.path.join(ROOT, "data", "messages.tsv"))
    args = parser.parse_args()

    font = make_font.PcfFont(FONT)
    if font.ascent + font.descent != HEIGHT:
        raise ValueError(f"{FONT}: cell height {font.ascent + font.descent}, expected {HEIGHT}")
    codes = set(range(0x20, 0x7F)) | {0xFFFD} | {ord(c) for c in table_characters(args.table)}
    out = bytearray()
    count = 0
    for code in sorted(codes):
        glyph = font.encoding.get(code)
        if glyph is None:
            raise ValueError(f"{FONT}: no glyph for U+{code:04X}")
        width = 16 if font.metrics[glyph][2] > 8 else 8
        rows = font.glyph_rows(code, width)
        out += struct.pack("<IBB", code, width, 0)
        out += b"".join(struct.pack("<H", r << (16 - width)) for r in rows)
        count += 1
    with open(args.output, "wb") as f:
        f.write(MAGIC + struct.pack("<HH", VERSION, count) + out)
    print(f"{os.path.normpath(args.output)}: {8 + len(out)} bytes, {count} glyphs")
    return 0


if __name__ == "__main__":
    sys.exit(main())
