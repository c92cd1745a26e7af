#!/usr/bin/env python3
"""Seeds of the Dutchie importer fuzz target: the fixture sites."""
import os
import sys

sys.dont_write_bytecode = True  # nothing is written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from importer_seeds import write_seeds  # noqa: E402

write_seeds("dutchie", ["DUTCHIE.ARE"], sys.argv[1])
