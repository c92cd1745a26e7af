#!/usr/bin/env python3
"""Writes the seed corpus of the WildCat! fuzz target: conferences that the
fixture script builds (healthy areas, the limits, its table of damaged
ones), each packed as the target reads its input."""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "tests", "fixtures", "wildcat", "wildcat_base.py")
SCENARIOS = ["basic", "near-limit", "count-above", "partial-ix", "offset-past", "textlen-past",
             "bad-magic", "moved-ref", "numbers-unsorted", "next-low", "short-lrd"]


def read(d, name):
    p = os.path.join(d, name)
    return open(p, "rb").read() if os.path.exists(p) else b""


def main(out):
    for sc in SCENARIOS:
        d = tempfile.mkdtemp()
        try:
            subprocess.run([sys.executable, SCRIPT, "write", d, sc], check=True)
            for area, flags in (("main", 0), ("netmail", 1 | 2 << 1), ("local", 0)):
                ix, dat, lrd = (read(d, area + ext) for ext in (".ix", ".dat", ".lrd"))
                if not ix:
                    continue
                blob = bytes([flags]) + struct.pack("<II", len(ix), len(dat)) + ix + dat + lrd
                if len(blob) <= 16384:
                    with open(os.path.join(out, "%s-%s" % (sc, area)), "wb") as f:
                        f.write(blob)
        finally:
            shutil.rmtree(d)


if __name__ == "__main__":
    main(sys.argv[1])
