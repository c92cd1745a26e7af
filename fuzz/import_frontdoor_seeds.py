#!/usr/bin/env python3
"""Seeds of the FrontDoor importer fuzz target: the fixture sites and their
damaged copies (the target names its files SETUP.FD and FOLDER.FD, so the
FD.SYS cases give seeds without them)."""
import os
import sys

sys.dont_write_bytecode = True  # nothing is written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from importer_seeds import write_seeds  # noqa: E402

write_seeds("frontdoor", ["SETUP.FD", "AREAS.BBS", "FOLDER.FD"], sys.argv[1])
