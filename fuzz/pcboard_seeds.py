#!/usr/bin/env python3
"""Writes the seed corpus of the PCBoard fuzz target: installations that the
fixture script writes (healthy conferences, both line ends, damaged ones),
each conference packed as the target reads its input."""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "tests", "fixtures", "pcboard", "pcboard_base.py")
SCENARIOS = ["basic", "short-idx", "idx-past", "blocks-past", "count-above", "ext-cut",
             "short-header", "conf-list-2byte", "conf-reclen-short", "users-partial",
             "users-inf-short", "inf-record-zero", "inf-record-past"]
KINDS = {0: 0, 1: 2, 2: 4}  # conference -> area kind bits of the input


def read(p):
    return open(p, "rb").read() if os.path.exists(p) else b""


def pack(d, conf, e3):
    main, msgs = os.path.join(d, "main"), os.path.join(d, "msgs")
    parts = [read(os.path.join(main, "cnames.@@@")), read(os.path.join(main, "users")),
             read(os.path.join(main, "users.inf")), read(os.path.join(msgs, "conf%02d.idx" % conf))]
    head = bytes([e3 | KINDS[conf], conf]) + b"".join(struct.pack("<I", len(x)) for x in parts)
    return head + b"".join(parts) + read(os.path.join(msgs, "conf%02d" % conf))


def main(out):
    for line_end in ("e3", "cr"):
        for sc in SCENARIOS:
            d = tempfile.mkdtemp()
            try:
                subprocess.run([sys.executable, SCRIPT, "write", d, sc, "--line-end", line_end],
                               check=True, stdout=subprocess.DEVNULL)
                for conf in (0, 1, 2):
                    data = pack(d, conf, line_end == "e3")
                    if len(data) <= 16384:
                        with open(os.path.join(out, "%s-%s-%d" % (line_end, sc, conf)), "wb") as f:
                            f.write(data)
            finally:
                shutil.rmtree(d)


if __name__ == "__main__":
    main(sys.argv[1])
