#!/usr/bin/env python3
"""Writes the table of the program's messages and their translations into README.md and
data/vilo.6, from data/messages.tsv (the table the window's legend and the reports read).

    python3 tools/make_message_docs.py            # brings both documents up to date
    python3 tools/make_message_docs.py --check    # only says whether they are (status 1 if not)

In each document the table stands between two marker lines, which stay:
    README.md    <!-- messages: ... -->  and  <!-- end of messages -->
    data/vilo.6  .\\" messages: ...       and  .\\" end of messages
"""

import argparse
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
TABLE = os.path.join(ROOT, "data", "messages.tsv")

WHERE = {
    "menu": "menu bar",
    "tip": "first run",
    "growing": "while hairs grow",
    "offered": "F7 or F8 offers the last name",
    "not-found": "F7 found no picture",
    "picture-missing": "F7 left after that",
    "names-picture": "F8: the scene's picture",
    "names-missing-picture": "F8: the scene's picture, not loaded",
    "not-saved": "F8 could not write",
    "saved": "F8 wrote",
    "hai-hint": "F8 wrote a name without .HAI",
    "undo-refused": "Ctrl+Z, Ctrl+Y or Ctrl+Shift+Z away from the menu",
    "undo": "menu bar: steps to undo",
    "redo": "menu bar: steps to redo",
    "prompt": "message box",
    "dialog": "dialog",
    "caption": "playback",
    "closing": "closing screen",
}

MARKDOWN_BEGIN = "<!-- messages: made by tools/make_message_docs.py from data/messages.tsv -->"
MARKDOWN_END = "<!-- end of messages -->"
ROFF_BEGIN = '.\\" messages: made by tools/make_message_docs.py from data/messages.tsv'
ROFF_END = '.\\" end of messages'


def read_table(path=TABLE):
    with open(path, encoding="utf-8") as f:
        lines = [line for line in f.read().splitlines() if line and not line.startswith("#")]
    rows = []
    for line in lines[1:]:
        kind, japanese, english, keys = line.split("\t")
        rows.append((kind, japanese, english, keys))
    return rows


def joined(english, keys):
    """The English and the keys as the legend joins them: after a blank when the English ends in
    ":", "?", "." or "!", else after " · "."""
    if not keys:
        return english
    return english + (" " if english[-1:] in (":", "?", ".", "!") else " \u00b7 ") + keys


def markdown(rows):
    def cell(text):
        return text.replace("|", "\\|")

    out = ["| Where | Shown (Japanese) | In English | Keys |", "|---|---|---|---|"]
    for kind, japanese, english, keys in rows:
        shown = f"`{cell(japanese)}`" if japanese else "(the legend's own)"
        out.append(f"| {WHERE[kind]} | {shown} | {cell(english)} | {cell(keys)} |")
    return out


def roff_text(text):
    out = []
    for ch in text:
        if ch == "\\":
            out.append("\\e")
        elif ch == "-":
            out.append("\\-")
        elif ord(ch) > 0x7E:
            out.append(f"\\[u{ord(ch):04X}]")
        else:
            out.append(ch)
    line = "".join(out)
    return "\\&" + line if line[:1] in (".", "'") else line


def roff(rows):
    out = []
    for kind, japanese, english, keys in rows:
        out.append(".TP")
        shown = roff_text(japanese) if japanese else "(the legend's own)"
        out.append(f"\\fB{shown}\\fR ({WHERE[kind]})")
        out.append(roff_text(joined(english, keys)))
    return out


def replaced(text, begin, end, body, name):
    lines = text.split("\n")
    try:
        first = lines.index(begin)
        last = lines.index(end, first)
    except ValueError:
        raise SystemExit(f"{name}: the marker lines of the messages' table are missing")
    return "\n".join(lines[:first + 1] + body + lines[last:])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="only check the documents")
    parser.add_argument("--root", default=ROOT, help="the source tree")
    args = parser.parse_args()
    rows = read_table(os.path.join(args.root, "data", "messages.tsv"))
    stale = []
    for name, begin, end, body in (
        ("README.md", MARKDOWN_BEGIN, MARKDOWN_END, markdown(rows)),
        (os.path.join("data", "vilo.6"), ROFF_BEGIN, ROFF_END, roff(rows)),
    ):
        path = os.path.join(args.root, name)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        new = replaced(text, begin, end, body, name)
        if new == text:
            continue
        stale.append(name)
        if not args.check:
            with open(path, "w", encoding="utf-8") as f:
                f.write(new)
    if args.check and stale:
        for name in stale:
            print(f"{name}: its table of messages is not the one data/messages.tsv gives; "
                  "run python3 tools/make_message_docs.py")
        return 1
    if not args.check:
        for name in stale:
            print(f"{name}: table of messages written")
    return 0


if __name__ == "__main__":
    sys.exit(main())
