#!/usr/bin/env python3
"""Seeds of the Maximus version-2 fuzz target: the fixture files of the
version-2 sites and their damaged copies."""
import os
import sys

sys.dont_write_bytecode = True  # nothing is written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from importer_seeds import write_seeds  # noqa: E402

write_seeds("maximus", ["MAX.PRM", "AREA.DAT"], sys.argv[1], cases={"v2", "env_v2"})
