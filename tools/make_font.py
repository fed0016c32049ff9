#!/usr/bin/env python3
"""Writes assets/font16.bin, the text screen's font, from the Shinonome bitmap fonts.

Run once by a developer; the build only embeds the result:

    apt-get install xfonts-shinonome
    python3 tools/make_font.py            # writes assets/font16.bin
    python3 tools/make_font.py --info     # only lists the source fonts' properties

It reads, from the Debian package xfonts-shinonome (public domain):
    /usr/share/fonts/X11/misc/shnm8x16r.pcf.gz  8 x 16, JIS X 0201 (roman and katakana)
    /usr/share/fonts/X11/misc/shnmk16.pcf.gz    16 x 16, JIS X 0208
The PCF files are parsed here directly; no other tool is needed.

Layout of font16.bin (all integers little-endian):
    header, 16 bytes: "VFNT", u16 version (1), u16 half-width count (256),
                      u16 full-width rows (94), u16 cells per row (94), u32 0
    256 half-width glyphs x 16 bytes, indexed by the single-byte code; one byte per row,
        bit 7 the leftmost pixel; codes without a glyph are all zero
    94 x 94 full-width glyphs x 32 bytes, index (ku - 1) * 94 + (ten - 1); 16 rows of two
        bytes (left half, right half); missing glyphs are all zero
"""

import argparse
import gzip
import os
import struct
import sys

FONT_DIR = "/usr/share/fonts/X11/misc"
HALF_FONT = "shnm8x16r.pcf.gz"
FULL_FONT = "shnmk16.pcf.gz"

MAGIC = b"VFNT"
VERSION = 1
HALF_COUNT = 256
ROWS = 94
CELLS = 94
HEIGHT = 16

# PCF table types.
PCF_PROPERTIES = 1 << 0
PCF_ACCELERATORS = 1 << 1
PCF_METRICS = 1 << 2
PCF_BITMAPS = 1 << 3
PCF_BDF_ENCODINGS = 1 << 5
PCF_BDF_ACCELERATORS = 1 << 8

# PCF format bits.
PCF_BYTE_MSB = 1 << 2
PCF_BIT_MSB = 1 << 3
PCF_COMPRESSED_METRICS = 0x100


class PcfFont:
    """The parts of a PCF font needed to draw its glyphs into a fixed cell."""

    def __init__(self, path):
        with gzip.open(path, "rb") if path.endswith(".gz") else open(path, "rb") as f:
            self.data = f.read()
        if self.data[:4] != b"\x01fcp":
            raise ValueError(f"{path}: not a PCF font")
        (count,) = struct.unpack_from("<i", self.data, 4)
        self.tables = {}
        for i in range(count):
            kind, fmt, size, offset = struct.unpack_from("<iiii", self.data, 8 + 16 * i)
            self.tables[kind] = (fmt, size, offset)
        self.properties = self._read_properties()
        self.ascent, self.descent = self._read_accelerators()
        self.metrics = self._read_metrics()
        self.bitmaps = self._read_bitmaps()
        self.encoding = self._read_encodings()

    def _table(self, kind):
        fmt_hdr, _size, offset = self.tables[kind]
        (fmt,) = struct.unpack_from("<i", self.data, offset)
        assert fmt == fmt_hdr
        order = ">" if fmt & PCF_BYTE_MSB else "<"
        return fmt, order, offset + 4

    def _read_properties(self):
        fmt, o, pos = self._table(PCF_PROPERTIES)
        (n,) = struct.unpack_from(o + "i", self.data, pos)
        pos += 4
        raw = [struct.unpack_from(o + "iBi", self.data, pos + 9 * i) for i in range(n)]
        pos += 9 * n
        if n & 3:
            pos += 4 - (n & 3)
        (string_size,) = struct.unpack_from(o + "i", self.data, pos)
        strings = self.data[pos + 4:pos + 4 + string_size]

        def string_at(off):
            return strings[off:strings.index(b"\0", off)].decode("latin-1")

        return {string_at(name): (string_at(value) if is_string else value)
                for name, is_string, value in raw}

    def _read_accelerators(self):
        kind = PCF_BDF_ACCELERATORS if PCF_BDF_ACCELERATORS in self.tables else PCF_ACCELERATORS
        fmt, o, pos = self._table(kind)
        # Eight flag bytes, then font ascent, font descent.
        return struct.unpack_from(o + "ii", self.data, pos + 8)

    def _read_metrics(self):
        fmt, o, pos = self._table(PCF_METRICS)
        out = []
        if fmt & PCF_COMPRESSED_METRICS:
            # The count read unsigned: a font of more than 32,767 glyphs (GNU Unifont) has one.
            (n,) = struct.unpack_from(o + "H", self.data, pos)
            pos += 2
            for i in range(n):
                lb, rb, width, asc, desc = (b - 0x80 for b in self.data[pos + 5 * i:pos + 5 * i + 5])
                out.append((lb, rb, width, asc, desc))
        else:
            (n,) = struct.unpack_from(o + "i", self.data, pos)
            pos += 4
            for i in range(n):
                lb, rb, width, asc, desc, _attr = struct.unpack_from(o + "hhhhhH", self.data, pos + 12 * i)
                out.append((lb, rb, width, asc, desc))
        return out

    def _read_bitmaps(self):
        fmt, o, pos = self._table(PCF_BITMAPS)
        (n,) = struct.unpack_from(o + "i", self.data, pos)
        pos += 4
        offsets = struct.unpack_from(o + f"{n}i", self.data, pos)
        pos += 4 * n
        sizes = struct.unpack_from(o + "4i", self.data, pos)
        pos += 16
        pad = 1 << (fmt & 3)
        unit = 1 << ((fmt >> 4) & 3)
        blob = bytearray(self.data[pos:pos + sizes[fmt & 3]])
        # Bring the data to most significant bit first, most significant byte first.
        if not fmt & PCF_BIT_MSB:
            reverse = bytes(int(f"{b:08b}"[::-1], 2) for b in range(256))
            blob = bytearray(blob.translate(reverse))
        if bool(fmt & PCF_BYTE_MSB) != bool(fmt & PCF_BIT_MSB) and unit > 1:
            for i in range(0, len(blob), unit):
                blob[i:i + unit] = blob[i:i + unit][::-1]
        self.pad = pad
        # One copy of the data for every glyph, each with its offset into it.
        shared = bytes(blob)
        return [(off, shared) for off in offsets]

    def _read_encodings(self):
        fmt, o, pos = self._table(PCF_BDF_ENCODINGS)
        min2, max2, min1, max1, _default = struct.unpack_from(o + "5h", self.data, pos)
        pos += 10
        cols = max2 - min2 + 1
        n = cols * (max1 - min1 + 1)
        indices = struct.unpack_from(o + f"{n}H", self.data, pos)
        enc = {}
        for i, glyph in enumerate(indices):
            if glyph != 0xFFFF:
                enc[((min1 + i // cols) << 8) | (min2 + i % cols)] = glyph
        return enc

    def glyph_rows(self, code, cell_width):
        """The glyph for `code` drawn into a cell_width x (ascent + descent) cell: one integer
        per row, bit (cell_width - 1) the leftmost pixel. None when the font has no glyph."""
        glyph = self.encoding.get(code)
        if glyph is None:
            return None
        lb, rb, _width, asc, desc = self.metrics[glyph]
        offset, blob = self.bitmaps[glyph]
        w = rb - lb
        h = asc + desc
        stride = ((w + 7) // 8 + self.pad - 1) // self.pad * self.pad
        rows = [0] * (self.ascent + self.descent)
        for y in range(h):
            line = int.from_bytes(blob[offset + y * stride:offset + (y + 1) * stride], "big")
            bits = stride * 8
            cy = self.ascent - asc + y
            if not 0 <= cy < len(rows):
                continue
            for x in range(w):
                if line >> (bits - 1 - x) & 1:
                    cx = lb + x
                    if 0 <= cx < cell_width:
                        rows[cy] |= 1 << (cell_width - 1 - cx)
        return rows


def load(name):
    font = PcfFont(os.path.join(FONT_DIR, name))
    if font.ascent + font.descent != HEIGHT:
        raise ValueError(f"{name}: cell height {font.ascent + font.descent}, expected {HEIGHT}")
    return font


def half_width_table(font):
    registry = font.properties.get("CHARSET_REGISTRY", "").upper()
    if not registry.startswith("JISX0201"):
        raise ValueError(f"{HALF_FONT}: charset {registry}, expected JIS X 0201")
    out = bytearray(HALF_COUNT * HEIGHT)
    for code in list(range(0x20, 0x7F)) + list(range(0xA1, 0xE0)):
        rows = font.glyph_rows(code, 8)
        if rows is not None:
            out[code * HEIGHT:(code + 1) * HEIGHT] = bytes(rows)
    return out


def full_width_table(font):
    registry = font.properties.get("CHARSET_REGISTRY", "").upper()
    if not registry.startswith("JISX0208"):
        raise ValueError(f"{FULL_FONT}: charset {registry}, expected JIS X 0208")
    out = bytearray(ROWS * CELLS * 2 * HEIGHT)
    for ku in range(1, ROWS + 1):
        for ten in range(1, CELLS + 1):
            rows = font.glyph_rows(((ku + 0x20) << 8) | (ten + 0x20), 16)
            if rows is not None:
                i = ((ku - 1) * CELLS + ten - 1) * 2 * HEIGHT
                out[i:i + 2 * HEIGHT] = b"".join(r.to_bytes(2, "big") for r in rows)
    return out


def count_glyphs(table, size):
    return sum(1 for i in range(0, len(table), size) if any(table[i:i + size]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--info", action="store_true", help="list the source fonts' properties")
    parser.add_argument("-o", "--output",
                        default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "font16.bin"))
    args = parser.parse_args()

    half_font = load(HALF_FONT)
    full_font = load(FULL_FONT)
    if args.info:
        for name, font in ((HALF_FONT, half_font), (FULL_FONT, full_font)):
            print(f"{name}: {len(font.encoding)} encoded glyphs, ascent {font.ascent}, descent {font.descent}")
            for key in ("FONT", "CHARSET_REGISTRY", "CHARSET_ENCODING", "COPYRIGHT"):
                print(f"  {key} = {font.properties.get(key)}")
        return 0

    half = half_width_table(half_font)
    full = full_width_table(full_font)
    header = MAGIC + struct.pack("<HHHHI", VERSION, HALF_COUNT, ROWS, CELLS, 0)
    with open(args.output, "wb") as f:
        f.write(header + half + full)
    ascii_count = sum(1 for c in range(0x20, 0x7F) if any(half[c * HEIGHT:(c + 1) * HEIGHT]))
    kana_count = sum(1 for c in range(0xA1, 0xE0) if any(half[c * HEIGHT:(c + 1) * HEIGHT]))
    print(f"{os.path.normpath(args.output)}: {len(header) + len(half) + len(full)} bytes; "
          f"non-blank: {ascii_count} of 20h-7Eh, {kana_count} of A1h-DFh, "
          f"{count_glyphs(full, 2 * HEIGHT)} full-width")
    return 0


if __name__ == "__main__":
    sys.exit(main())
