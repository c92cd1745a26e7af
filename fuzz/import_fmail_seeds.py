#!/usr/bin/env python3
"""Seeds of the FMail importer fuzz target: the fixture files of every
generation and their damaged copies."""
import os
import sys

sys.dont_write_bytecode = True  # nothing is written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from importer_seeds import write_seeds  # noqa: E402

write_seeds("fmail", ["FMAIL.CFG", "FMAIL.AR"], sys.argv[1])
