#!/usr/bin/env python3
"""Writes the seed corpus of the MESSAGES.DAT fuzz target: the MESSAGES.DAT
of every scenario of the QWK packet fixture script, healthy and damaged."""
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures", "packets"))
import qwk_packet  # noqa: E402


def main(out):
    os.makedirs(out, exist_ok=True)
    for name, make in qwk_packet.ALL_SCENARIOS.items():
        data, _ = qwk_packet.build_messages(make())
        with open(os.path.join(out, name), "wb") as f:
            f.write(data[:16384])


if __name__ == "__main__":
    main(sys.argv[1])
