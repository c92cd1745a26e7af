#!/usr/bin/env python3
"""Seeds of the timEd importer fuzz target: the fixture sites, with the
files their lines name made relative, so that they are found beside."""
import os
import sys

sys.dont_write_bytecode = True  # nothing is written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from importer_seeds import write_seeds  # noqa: E402


def relative(name, data):
    for folder in (b"C:\\TIMED\\", b"C:\\SQUISH\\"):
        data = data.replace(folder, b"")
    return data


write_seeds("timed", ["TIMED.CFG", "MORE.CFG", "SQUISH.CFG"], sys.argv[1], transform=relative)
