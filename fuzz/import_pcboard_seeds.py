#!/usr/bin/env python3
"""Seeds of the PCBoard importer fuzz target: the fixture files of the
PCBFIDO version 2 and 3 sites and of the one without PCBFIDO, and their
damaged copies."""
import os
import sys

sys.dont_write_bytecode = True  # nothing is written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from importer_seeds import write_seeds  # noqa: E402

write_seeds("pcboard", ["cnames.@@@", "cnames.add", "fido/pcbfido.cfg", "fido/areas.dat",
                        "fido/akas.dat", "fido/origins.dat"], sys.argv[1],
            switches=lambda case: 1 if case == "nofido" else 0)
