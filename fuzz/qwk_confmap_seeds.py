#!/usr/bin/env python3
"""Writes the seed corpus of the conference map fuzz target: the map files
an import writes for the QWK fixture scenarios, and a few odd lines."""
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures", "packets"))
import qwk_packet  # noqa: E402


def main(out):
    os.makedirs(out, exist_ok=True)
    for name, make in qwk_packet.SCENARIOS.items():
        confs = make().get("conferences", [])
        data = "".join('%u "%s"\n' % (c["number"], c.get("name", "")) for c in confs).encode("cp437")
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
    with open(os.path.join(out, "odd"), "wb") as f:
        f.write(b'7\n  12   "quoted "inner" name"  \r\nabc "no number"\n4294967296 "too big"\n0 \t""\n')


if __name__ == "__main__":
    main(sys.argv[1])
