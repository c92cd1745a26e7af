#!/usr/bin/env python3
"""Writes the seed corpus of the nodelist readers fuzz target: the four index
kinds over small nodelists, built by the fixture scripts of
tests/fixtures/nodelist, each packed as the target reads its input."""
import os
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "..", "tests", "fixtures", "nodelist")
FILES = [
    ["NODELIST.FDX", "USERLIST.FDX", "NODELIST.001", "FDNET.PVT", "FDPOINT.PVT", "FDNODE.FDA"],
    ["USERS.LST"],
    ["KESTNODE.KXA", "KESTNODE.KXN", "DEVUVUZU.DEV", "NODELIST.001"],
    ["NODEX.NDX", "SYSOP.NDX", "NODEX.DAT"],
]


def script(name, *args):
    subprocess.run([sys.executable, os.path.join(FIXTURES, name)] + list(args), check=True)


def pack(kind, directory):
    out = bytearray([kind])
    for name in FILES[kind]:
        path = os.path.join(directory, name)
        data = open(path, "rb").read() if os.path.exists(path) else b""
        data = data[:0xFFFF]
        out += struct.pack("<H", len(data)) + data
    return out


def main():
    target = sys.argv[1]
    for seed, entries in ((1, 12), (2, 40)):
        with tempfile.TemporaryDirectory() as d:
            nl = os.path.join(d, "NODELIST.001")
            script("make_nodelist.py", nl, "--entries", str(entries), "--seed", str(seed),
                   "--points")
            script("make_fd_index.py", nl, d, "--fanout", "3", "--private", "--fda-every", "4")
            script("make_userlist.py", nl, os.path.join(d, "USERS.LST"))
            script("make_kt_index.py", d, nl)
            script("make_v7_index.py", nl, d, "--max-refs", "3")
            for kind in range(4):
                with open(os.path.join(target, "seed-%d-%d" % (kind, seed)), "wb") as f:
                    f.write(pack(kind, d))


if __name__ == "__main__":
    main()
