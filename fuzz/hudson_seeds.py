#!/usr/bin/env python3
"""Writes the seed corpus of the Hudson fuzz target: bases that the fixture
script builds (healthy boards, the last-read table, mismatched counts, short
blocks, damaged ones) in both layouts, each packed as the target reads its
input."""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "tests", "fixtures", "hudson", "hudson_base.py")
SCENARIOS = ["boards", "lastread", "mismatch", "shortblocks", "long-strings", "short-info",
             "short-lastread", "partial-hdr", "past-text"]
STEMS = ["MSGHDR", "MSGIDX", "MSGTOIDX", "MSGINFO", "LASTREAD"]


def pack(layout, d, board, net):
    ext = ".BBS" if layout == "hudson" else ".DAT"
    parts = []
    for stem in STEMS + ["MSGTXT"]:
        p = os.path.join(d, stem + ext)
        parts.append(open(p, "rb").read() if os.path.exists(p) else b"")
    head = bytes([(layout == "kestbase") | (net << 1), board])
    head += b"".join(struct.pack("<I", len(x)) for x in parts[:5])
    return head + b"".join(parts)


def main(out):
    for layout in ("hudson", "kestbase"):
        for sc in SCENARIOS:
            d = tempfile.mkdtemp()
            try:
                subprocess.run([sys.executable, SCRIPT, "build", layout, d, sc], check=True)
                for board, net in ((1, 0), (5, 1)):
                    data = pack(layout, d, board, net)
                    if len(data) <= 8192:
                        with open(os.path.join(out, "%s-%s-%d" % (layout, sc, board)), "wb") as f:
                            f.write(data)
            finally:
                shutil.rmtree(d)


if __name__ == "__main__":
    main(sys.argv[1])
