#!/usr/bin/env python3
"""Writes the seed corpus of the AREAS fuzz target: the AREAS file of every
scenario of the SOUP packet fixture script, healthy and damaged."""
import os
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures", "packets"))
import soup_packet  # noqa: E402


def main(out):
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        for name, make in soup_packet.ALL_SCENARIOS.items():
            d = os.path.join(tmp, name, "in")
            result = soup_packet.write_packet(d, make())
            with open(result["list"], "rb") as f, open(os.path.join(out, name), "wb") as g:
                g.write(f.read())


if __name__ == "__main__":
    main(sys.argv[1])
