"""Packs the sites of a fixture script (tests/fixtures/<program>/) into
seeds of an importer fuzz target, in the input form of importer_fuzz.h: a
switch byte, one length per file (top bit set: no such file), the files.
Damaged copies of each site that the script lists are packed as well."""
import importlib.util
import json
import os
import struct
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "..", "tests", "fixtures")


def load_script(program):
    path = os.path.join(FIXTURES, program, "make_%s.py" % program)
    spec = importlib.util.spec_from_file_location("make_" + program, path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def pack(files, switches=0):
    head = bytes([switches])
    body = b""
    for data in files:
        head += struct.pack("<I", 0x80000000 if data is None else len(data))
        body += data or b""
    return head + body


def damage(data, d):
    """The bytes of a file after one damage entry of a manifest."""
    data = bytearray(data)
    if d.get("truncate", -1) >= 0:
        data = data[:d["truncate"]]
    else:
        raw = bytes.fromhex(d["bytes"])
        data[d["offset"]:d["offset"] + len(raw)] = raw
    return bytes(data)


def write_seeds(program, names, out, switches=lambda case: 0, transform=None, cases=None):
    """names: the files of the target in its order, as they lie below the
    site's program directory (lower case on disk; a name may hold a folder
    in front, the target's file is the last part). transform(name, data),
    when given, changes a file's bytes before packing; cases, when given,
    chooses the cases packed."""
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        load_script(program).main(tmp)
        for case in sorted(os.listdir(tmp)):
            if cases and case not in cases:
                continue
            root = os.path.join(tmp, case)
            with open(os.path.join(root, "manifest.json")) as f:
                manifest = json.load(f)
            site = os.path.join(root, manifest["dir"])

            def read(name):
                path = os.path.join(site, name.lower())
                if not os.path.exists(path):
                    return None
                data = open(path, "rb").read()
                return transform(name, data) if transform else data
            files = [read(n) for n in names]
            with open(os.path.join(out, case), "wb") as f:
                f.write(pack(files, switches(case)))
            for i, d in enumerate(manifest["damage"]):
                index = [os.path.basename(n.lower()) for n in names].index(os.path.basename(d["file"]))
                damaged = list(files)
                damaged[index] = damage(damaged[index], d)
                with open(os.path.join(out, "%s-damage%d" % (case, i)), "wb") as f:
                    f.write(pack(damaged, switches(case)))
