#!/usr/bin/env python3
"""Writes the seed corpus of the AdeptXBBS fuzz target: installations that
the fixture script builds (healthy areas, hostile user names, its table of
damaged ones), each packed as the target reads its input."""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "tests", "fixtures", "xbbs", "xbbs_base.py")
SCENARIOS = ["basic", "hostile", "empty", "data-short", "index-partial", "text-past", "length-past",
             "msgnum-wrong", "checksum-wrong", "lmr-partial", "users-partial", "pm-partial",
             "bad-month", "unterminated"]


def read(*parts):
    p = os.path.join(*parts)
    return open(p, "rb").read() if os.path.isfile(p) else b""


def main(out):
    for sc in SCENARIOS:
        d = tempfile.mkdtemp()
        try:
            subprocess.run([sys.executable, SCRIPT, "write", d, sc], check=True)
            for area, flags in (("main", 0), ("netmail", 1)):
                files = [read(d, area + ext) for ext in (".data", ".index", ".text")]
                files += [read(d, "users"), read(d, "personal_mail", "Sysop One")]
                lmr = read(d, area + ".lmr")
                blob = bytes([flags]) + b"".join(struct.pack("<I", len(x)) for x in files)
                blob += b"".join(files) + lmr
                if len(blob) <= 16384:
                    with open(os.path.join(out, "%s-%s" % (sc, area)), "wb") as f:
                        f.write(blob)
        finally:
            shutil.rmtree(d)


if __name__ == "__main__":
    main(sys.argv[1])
