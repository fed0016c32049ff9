#!/usr/bin/env python3
"""Writes the CP932 (Shift-JIS) double-byte tables that src/common/sjis.cpp includes.

Run once by a developer; the build only includes the result:

    python3 tools/make_cp932.py     # writes assets/cp932_decode.inc and assets/cp932_encode.inc

Both come from Python's own `cp932` codec; nothing else is read.

assets/cp932_decode.inc  one `{0xSJIS, 0xUNICODE},` line per double-byte code the codec
    decodes (lead 81h-9Fh, E0h-FCh; trail 40h-7Eh, 80h-FCh), sorted by the Shift-JIS code.
assets/cp932_encode.inc  one `{0xUNICODE, 0xSJIS},` line per code point the codec encodes as
    two bytes, sorted by the code point. Where CP932 has several codes for one character (the
    NEC and IBM duplicates) this holds the code the encoder picks, and it also has the few
    code points the encoder maps one way only (U+301C to 8160h, for instance).
Single bytes are not in the tables; sjis.cpp converts them arithmetically.
"""

import argparse
import os
import sys

LEADS = list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD))
TRAILS = list(range(0x40, 0x7F)) + list(range(0x80, 0xFD))


def decode_table():
    table = []
    for lead in LEADS:
        for trail in TRAILS:
            try:
                text = bytes((lead, trail)).decode("cp932")
            except UnicodeDecodeError:
                continue
            if len(text) != 1:
                raise ValueError(f"{lead:02X}{trail:02X} decodes to {len(text)} characters")
            table.append(((lead << 8) | trail, ord(text)))
    return table


def encode_table(decoded):
    table = []
    for code_point in range(0x80, 0x10000):
        if 0xD800 <= code_point < 0xE000:
            continue
        try:
            encoded = chr(code_point).encode("cp932")
        except UnicodeEncodeError:
            continue
        if len(encoded) == 2:
            table.append((code_point, (encoded[0] << 8) | encoded[1]))
    # Every decoded character must be encodable, or text would not survive a round trip.
    encodable = {u for u, _ in table}
    lost = sorted({u for _, u in decoded} - encodable)
    if lost:
        raise ValueError("decoded but not encodable: " + " ".join(f"U+{u:04X}" for u in lost))
    return table


def write(path, comment, rows):
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write(f"// {comment}\n// Written by tools/make_cp932.py from Python's cp932 codec.\n")
        for a, b in rows:
            f.write(f"{{0x{a:04X}, 0x{b:04X}}},\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("-o", "--output-dir",
                        default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets"))
    args = parser.parse_args()
    decoded = decode_table()
    encoded = encode_table(decoded)
    out = os.path.normpath(args.output_dir)
    write(os.path.join(out, "cp932_decode.inc"),
          "CP932 double-byte codes and their code points, sorted by the Shift-JIS code.", decoded)
    write(os.path.join(out, "cp932_encode.inc"),
          "Code points and the CP932 double-byte code the encoder gives them, sorted by code point.",
          encoded)
    print(f"{out}: {len(decoded)} decodable codes, {len(encoded)} encodable code points")
    return 0


if __name__ == "__main__":
    sys.exit(main())
