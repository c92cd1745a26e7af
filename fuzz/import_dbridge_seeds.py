#!/usr/bin/env python3
"""Seeds of the D'Bridge importer fuzz target: the fixture sites of every
record layout, with the layout switch each case names."""
import os
import sys

sys.dont_write_bytecode = True  # nothing is written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from importer_seeds import write_seeds  # noqa: E402

SWITCH = {"switch1046": 0, "switch1047a22": 1, "switch1047a27": 2, "switch2011": 3}

write_seeds("dbridge", ["DBRIDGE.PRM", "DBRIDGE.AA1", "DBRIDGE.AA2", "DBRIDGE.ADF"], sys.argv[1],
            lambda case: SWITCH.get(case, 4))
