#!/usr/bin/env python3
"""Writes the character-set translation sources of share/xlat/.

    share/make_xlat_tables.py [DIRECTORY]

One table file per direction between the screen's character set (IBMPC,
code page 437) and each of the sets FidoNet mail commonly comes in, made
from Python's own codec tables: for every code from 128 up, the character
of that code in one set and its code in the other. A character the other
set lacks becomes the nearest plain letter (an accent dropped), a line of a
box drawing becomes '-', '|' or '+', a shade '#', anything else '?', so a
text never loses its place. The files go into DIRECTORY (share/xlat/ beside
this script by default); the committed copies are the output of this script.
"""
import os
import sys
import unicodedata

# Set name (as XLATTABLE, CHRS kludges and the area settings name it),
# Python codec, file name part.
SETS = [
    ("LATIN-1", "latin_1", "latin1"),
    ("CP850", "cp850", "cp850"),
    ("CP866", "cp866", "cp866"),
    ("KOI8-R", "koi8_r", "koi8r"),
    ("ISO-8859-5", "iso8859_5", "iso8859_5"),
    ("CP1251", "cp1251", "cp1251"),
]
LOCAL = ("IBMPC", "cp437", "ibmpc")
LEVEL = 2  # codes 128 to 255 are listed; 0 to 127 stay as they are


def char_of(code, codec):
    try:
        return bytes([code]).decode(codec)
    except UnicodeDecodeError:
        return None


def nearest(ch, codec):
    """The code of `ch` in `codec`, or of the character standing in for it."""
    if ch is None:
        return ord("?")
    try:
        return ch.encode(codec)[0]
    except UnicodeEncodeError:
        pass
    base = unicodedata.normalize("NFKD", ch)
    base = "".join(c for c in base if not unicodedata.combining(c))
    if base and base != ch:
        try:
            return base.encode(codec)[0]
        except UnicodeEncodeError:
            pass
    name = unicodedata.name(ch, "")
    if name.startswith("BOX DRAWINGS"):
        horizontal, vertical = "HORIZONTAL" in name, "VERTICAL" in name
        if horizontal and not vertical:
            return ord("-")
        if vertical and not horizontal:
            return ord("|")
        return ord("+")
    if "SHADE" in name or name.startswith(("FULL BLOCK", "UPPER HALF BLOCK", "LOWER HALF BLOCK",
                                           "LEFT HALF BLOCK", "RIGHT HALF BLOCK")):
        return ord("#")
    return ord("?")


def table(number, source, target):
    """The text of the table from `source` to `target` (name, codec, file part)."""
    lines = [
        "; %s to %s, made by share/make_xlat_tables.py from Python's codec tables." % (source[0], target[0]),
        "; Header: table id, a second number, the level, the set the text is in, and the",
        "; character set its charset kludge names. Then one line per code from 128: the",
        "; code it becomes in %s (a character %s lacks becomes the nearest one)." % (target[0], target[0]),
        str(number),
        "0",
        str(LEVEL),
        source[0],
        target[0],
    ]
    for code in range(128, 256):
        ch = char_of(code, source[1])
        out = nearest(ch, target[1])
        if ch is None:
            name = "no character"
        else:
            name = unicodedata.name(ch, "control character %02X" % ord(ch))
        lines.append("\\d%-4d ; %3d %s" % (out, code, name.encode("ascii", "replace").decode()))
    lines.append("END")
    return "\n".join(lines) + "\n"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "xlat")
    os.makedirs(out, exist_ok=True)
    number = 0
    pairs = [(LOCAL, LOCAL)]
    for s in SETS:
        pairs += [(s, LOCAL), (LOCAL, s)]
    for source, target in pairs:
        number += 1
        name = "%s_%s.xlt" % (source[2], target[2])
        with open(os.path.join(out, name), "w", encoding="ascii", newline="\n") as f:
            f.write(table(number, source, target))


if __name__ == "__main__":
    main()
