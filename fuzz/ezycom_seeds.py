#!/usr/bin/env python3
"""Writes the seed corpus of the Ezycom fuzz target: installations that the
fixture script writes (healthy boards of both versions, damaged ones), each
board packed as the target reads its input."""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "tests", "fixtures", "ezycom", "ezycom_base.py")
SCENARIOS = ["basic", "short-header", "text-past", "length-past", "count-above",
             "short-lastcomb", "users-partial", "bad-string", "link-past"]


def board_files(version, board):
    d = "area%u" % ((board - 1) // 100 + 1)
    if version == 102:
        n = board if board <= 999 else board // 10
        return d, "msgh%03u.bbs" % n, "msgt%03u.bbs" % n
    return d, "mh%05u.bbs" % board, "mt%05u.bbs" % board


def read(p):
    return open(p, "rb").read() if os.path.exists(p) else b""


def pack(d, version, board, net):
    sub, hdr, txt = board_files(version, board)
    mb, ub = os.path.join(d, "msgbase"), os.path.join(d, "userbase")
    parts = [read(os.path.join(mb, sub, hdr)), read(os.path.join(ub, "lastcomb.bbs")),
             read(os.path.join(mb, "msgcount.bbs")), read(os.path.join(ub, "users.bbs"))]
    # The seeds stay small: LASTCOMB and MSGCOUNT cut to what board and user 0 use.
    parts[1] = parts[1][:256]
    parts[2] = parts[2][:board * 2 + 2]
    head = bytes([(version == 110) | (net << 1)]) + struct.pack("<H", board)
    head += b"".join(struct.pack("<I", len(x)) for x in parts)
    return head + b"".join(parts) + read(os.path.join(mb, sub, txt))


def main(out):
    for version, text in ((102, "1.02"), (110, "1.10")):
        for sc in SCENARIOS:
            d = tempfile.mkdtemp()
            try:
                subprocess.run([sys.executable, SCRIPT, "write", d, sc, "--version", text],
                               check=True, stdout=subprocess.DEVNULL)
                for board, net in ((1, 0), (2, 1), (17, 0)):
                    data = pack(d, version, board, net)
                    if len(data) <= 8192:
                        with open(os.path.join(out, "v%d-%s-%d" % (version, sc, board)), "wb") as f:
                            f.write(data)
            finally:
                shutil.rmtree(d)


if __name__ == "__main__":
    main(sys.argv[1])
