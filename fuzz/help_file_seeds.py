#!/usr/bin/env python3
"""Writes seed inputs for help_file_fuzz into the folder given: a help
source and the help file made from it (written here from the layout, not by
our compiler), each with a category and a few keys in front."""
import os
import struct
import sys

CATS = [
    (5, "Five", ["Page one: see ^Editor^ and ^Reader^, or ^Nowhere^.", "*P", "Page two ^^ caret", "*P", "three"]),
    (7, "Editor", ["The editor."]),
    (8, "Reader", ["The reader.", "Back to ^Five^."]),
]


def source():
    out = "intro comment\r\n"
    for number, name, lines in CATS:
        out += "*B %d,%s\r\n" % (number, name)
        out += "".join(l + "\r\n" for l in lines)
        out += "*E\r\n"
    return out.encode()


def compiled():
    head = 4 + 36 * (len(CATS) + 1) + 4
    text = b""
    records = b""
    for number, name, lines in CATS:
        text += ("*B %d,%s\r\n" % (number, name)).encode()
        records += struct.pack("<H30si", number, name.encode(), head + len(text))
        text += "".join(l + "\r\n" for l in lines).encode()
        text += b"*E\r\n"
    records += struct.pack("<H30si", 0, b"", -1)
    return b"*I\r\n" + records + b"\r\n\r\n" + text


def seed(kind, category, keys, body):
    return bytes([kind]) + struct.pack("<H", category) + bytes([len(keys)]) + bytes(keys) + body


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    # keys: 0 PgDn, 1 PgUp, 2 Enter, 3 Esc, 7 'r', 8 'N', 10 F5
    seeds = {
        "file_pages": seed(0, 5, [0, 0, 1, 3], compiled()),
        "file_xref": seed(0, 5, [7, 2, 2, 8, 2, 9, 3], compiled()),
        "file_other_key": seed(0, 8, [10], compiled()),
        "source_pages": seed(1, 5, [0, 1, 2, 3], source()),
        "source_missing": seed(1, 99, [3], source()),
    }
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
