#!/usr/bin/env python3
"""Seeds of the Maximus version-3 fuzz target: the fixture files of the
version-3 sites and their damaged copies, MAX.PRM naming the area file
beside it (the heap's offsets kept)."""
import os
import sys

sys.dont_write_bytecode = True  # nothing is written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from importer_seeds import write_seeds  # noqa: E402

FULL = b"C:\\MAX\\MAREA\0"


def beside(name, data):
    if name != "MAX.PRM" or FULL not in data:
        return data
    return data.replace(FULL, b"MAREA\0" + bytes(len(FULL) - 6))


write_seeds("maximus", ["MAX.PRM", "MAREA.DAT"], sys.argv[1], transform=beside,
            cases={"v3", "v3_relative_name", "env_v3"})
