#!/usr/bin/env python3
"""Writes the help source share/kesthelp.cfg.

    share/make_help.py [OUTPUT]

The help windows (F1) show the categories of this file: one per screen with
the default keys of its commands, taken from the command tables of
docs/keys.md, and a few of plain text (the program, the kinds of areas, the
questions). The help compiler turns it into KESTHELP.KSO at start-up
(config/help_compiler.h gives the format). The committed copy is the output
of this script: run it again after docs/keys.md changed.
"""
import os
import re
import sys
import textwrap

WIDTH = 76        # a help line, within the window's border on 80 columns
PAGE = 20         # lines to a page (the window holds 22 on 25 rows)
KEYS_COLUMN = 24  # where the description starts after the keys

# The sections of docs/keys.md and the category each screen asks for.
SCREENS = [
    ("Area list commands", 2000, "Area list",
     "The area list: every area with its counts. Type part of an echo id or an\n"
     "area number to jump to it."),
    ("Reader commands", 3000, "Reader",
     "The reader shows one message at a time: its header above, its text below."),
    ("Message lister commands", 3010, "Lister",
     "The lister shows the messages of the area one to a line."),
    ("Nodelist browser commands", 4007, "Nodelist browser",
     "The nodelist browser looks systems up by name or address."),
    ("File list commands", 4005, "File list",
     "The file list picks the files of a file attach."),
    ("Internal editor commands", 5000, "Editor",
     "The internal editor: type the text; lines wrap by themselves."),
]

TEXTS = [
    (1000, "Kestro", """
The Kestro Msg Editor reads and writes FidoNet mail and news in the message
bases on this machine, beside the tosser that fills them.

Each screen has its own keys; F1 shows them. Choose a page:

  ^Area list^          the list of areas, where the program starts
  ^Reader^             reading messages
  ^Editor^             writing the text of a message
  ^Header form^        who a message goes to, and its subject
  ^Lister^             the messages of an area one to a line
  ^Area kinds^         what netmail, echo and local areas are
  ^Menus^              how the menus and questions work

The keys can be changed in KESTKEYS.CFG in the home directory; the settings
are in the configuration file (see docs/keys.md and docs/keywords.md).
"""),
    (1010, "Area kinds", """
Every area is of one kind, given by the letters of its AREA line:

  Netmail (N)   private mail to one system and person: the To address
                decides where it goes, and the tosser routes it there.
  Echo          public mail of a conference (an echo) that the tosser
                sends to every system linked to it; its echo id names it.
  Local (L)     mail that stays on this system.
  E-mail, news  internet mail and newsgroups through a gate.

The first letter names the message base: J JAM, M Squish, S *.MSG with
FTS-1 headers, another letter *.MSG with Opus headers, H, Q or R Hudson,
K Kestbase, E Ezycom, P PCBoard, W WildCat!, X AdeptXBBS.

An area whose base cannot be opened shows no counts in the ^Area list^;
entering it says why.
"""),
    (1001, "Drop message", """
The message has not been saved. Yes drops it; No goes back to it.
"""),
    (1002, "Quit", """
Yes ends the program; the last-read marks are written for the next start.
No goes back to where you were.
"""),
    (4000, "Header form", """
The header form holds who writes, to whom (and the address in netmail) and
the subject.

  Enter               to the next field; on the last, the form is done
  Tab, Shift-Tab      to the next or the previous field
  Up, Down            to the field above or below
  Ctrl-Enter          the form is done
  Ins                 insert or overwrite
  Esc                 leave the form without the message

Only characters go into a field; a control key beeps. See also ^Editor^.
"""),
    (4004, "Carbon copy", """
Yes sends the copies the CC: lines name; No sends the message alone.
"""),
    (4006, "Editing menu", """
  Internal Editor     write the text in the program's own ^Editor^
  External Editor     write it in the editor the configuration names
  Save Message        save it as it is
  Attributes          change the message's attributes
  Quit / Esc          leave without the message
"""),
    (4008, "Save menu", """
Yes saves the message into the area. The other items go back into the
^Editor^, show the text, change the header or drop the message.
"""),
    (4010, "Save again", """
The message base did not take the message; the window before said why. Its
text is kept in the recovery file KESTRO.MSG, and the next time the ^Editor^
opens it offers to load it. Yes tries to save again (once there is room on
the disk, or the base is writable again); No goes back to reading.
"""),
    (9999, "Menus", """
  Up, Down, Home, End   move the bar
  Enter                 choose the item under the bar
  a letter              choose the item of that (highlighted) letter
  Esc                   leave the menu without a choice
"""),
]


def cell_text(cell):
    return cell.strip().replace("`", "").replace("\\|", "|")


def sections(keys_md):
    """The command tables of docs/keys.md: title -> [(command, what, keys)]."""
    out, title = {}, None
    for line in keys_md.splitlines():
        m = re.match(r"^## (.*)$", line)
        if m:
            title = m.group(1)
            continue
        if title is None or not line.startswith("| `"):
            continue
        cells = [cell_text(c) for c in line.strip().strip("|").split("|")]
        if len(cells) < 4:
            continue
        out.setdefault(title, []).append((cells[0], cells[2], cells[3]))
    return out


SPECIAL_KEYS = {"PGUP": "PgUp", "PGDN": "PgDn", "BACKSPACE": "Backspace", "INS": "Ins", "DEL": "Del",
                "ESC": "Esc", "ENTER": "Enter", "TAB": "Tab"}


def key_name(name):
    """A key as the help shows it: Alt-F10, Ctrl-PgDn, Esc; a single character as it is."""
    if len(name) == 1:
        return name
    parts = []
    for part in name.split("-"):
        if part in SPECIAL_KEYS:
            parts.append(SPECIAL_KEYS[part])
        elif re.match(r"^F[0-9]+$", part) or len(part) == 1:
            parts.append(part)
        else:
            parts.append(part.capitalize())
    return "-".join(parts)


def escape(text):
    return text.replace("^", "^^")


def key_lines(rows):
    lines = []
    for command, what, keys in rows:
        if not keys:
            continue
        what = what[0].upper() + what[1:] if what else what
        wrapped = textwrap.wrap(escape(what), WIDTH - KEYS_COLUMN) or [""]
        key_text = escape(", ".join(key_name(k.strip()) for k in keys.split(",")))
        if len(key_text) > KEYS_COLUMN - 2:
            lines.append("  " + key_text)
            key_text = ""
        lines.append("  %-*s%s" % (KEYS_COLUMN - 2, key_text, wrapped[0]))
        lines += [" " * KEYS_COLUMN + w for w in wrapped[1:]]
    return lines


def paged(lines):
    out = []
    for i, line in enumerate(lines):
        if i and i % PAGE == 0:
            out.append("*P")
        out.append(line)
    return out


def category(number, name, lines):
    return ["*B %d,%s" % (number, name)] + paged(lines) + ["*E", ""]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(here)
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "kesthelp.cfg")
    with open(os.path.join(root, "docs", "keys.md"), encoding="utf-8") as f:
        tables = sections(f.read())
    out = [
        "; The help source of KTR2, made by share/make_help.py from docs/keys.md.",
        "; Each category runs from its *B line (number, name) to its *E line; *P",
        "; starts a page, a name between carets is a reference to another category.",
        "",
    ]
    for number, name, text in TEXTS:
        out += category(number, name, text.strip("\n").splitlines())
    for prefix, number, name, intro in SCREENS:
        rows = []
        for title, entries in tables.items():
            if title.startswith(prefix) or (name == "Reader" and title.startswith("Reader:")):
                rows += entries
        lines = intro.splitlines() + ["Back to the ^Kestro^ help. The default keys:", ""] + key_lines(rows)
        out += category(number, name, lines)
    for line in out:
        if len(line) > 79:
            sys.exit("line too long for the help window: " + line)
    with open(output, "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(out))


if __name__ == "__main__":
    main()
