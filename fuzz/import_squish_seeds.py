#!/usr/bin/env python3
"""Seeds of the Squish importer fuzz target: the fixture sites, with the
files their lines name made relative, so that they are found beside."""
import os
import sys

sys.dont_write_bytecode = True  # nothing is written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from importer_seeds import write_seeds  # noqa: E402

write_seeds("squish", ["SQUISH.CFG", "AREAS2.CFG", "AREAS.BBS"], sys.argv[1],
            transform=lambda name, data: data.replace(b"C:\\SQUISH\\", b""))
