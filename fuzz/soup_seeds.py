#!/usr/bin/env python3
"""The seeds of the SOUP message file fuzz targets: the message files of the
given formats in the SOUP packet fixture script's scenarios, healthy and
damaged."""
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures", "packets"))
import soup_packet  # noqa: E402


def write_seeds(formats, out):
    os.makedirs(out, exist_ok=True)
    for name, make in soup_packet.ALL_SCENARIOS.items():
        for i, a in enumerate(make().get("areas", [])):
            kind = a.get("kind", "bn")
            if kind[:1] not in formats or a.get("messages") is None:
                continue
            data = soup_packet.encode_file(kind, a["messages"], "latin-1") + soup_packet.raw(a.get("tail", ""))
            with open(os.path.join(out, "%s-%d" % (name, i)), "wb") as f:
                f.write(data[:8192])
