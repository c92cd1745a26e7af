#!/usr/bin/env python3
"""Seeds of the BBS importers' fuzz target (bbs_importers_fuzz.cpp): every
site of tests/fixtures/importers/make_importers.py and every damaged copy it
lists, packed for the target's row of its program. PROGRAMS follows the
target's table row for row: the AREAFILE name and, per file the target
writes, the file of the case folder it is taken from ("{d}" is the
program's directory there)."""
import json
import os
import sys
import tempfile

sys.dont_write_bytecode = True  # nothing is written into the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "tests", "fixtures", "importers"))
from importer_seeds import damage, pack  # noqa: E402
import make_importers  # noqa: E402

PROGRAMS = [
    ("QuickBBS", ["{d}/config.bbs", "{d}/quickcfg.dat", "{d}/msgcfg.dat", "{d}/areas.bbs"]),
    ("RemoteAccess", ["{d}/config.ra", "{d}/messages.ra", "{d}/system/messages.ra", "{d}/areas.bbs"]),
    ("SuperBBS", ["{d}/config.bbs", "{d}/sconfig.bbs", "{d}/boards.bbs", "{d}/areas.bbs"]),
    ("ProBoard", ["{d}/config.pro", "{d}/aka.pro", "{d}/msgareas.pb"]),
    ("InterMail", ["{d}/fd.sys", "{d}/system/imfolder.cfg", "{d}/system/folder.cfg"]),
    ("LoraBBS", ["{d}/config.dat", "{d}/sysmsg.dat"]),
    ("ME2", ["{d}/areadesc.me2", "{d}/areas.bbs"]),
    ("OPUS", ["{d}/sysmsg.dat", "{d}/system.dat", "{d}/system10.dat", "{d}/system2.dat", "{d}/systema.dat"]),
    ("Portal", ["{d}/portal.cfg", "{d}/portal.are"]),
    ("QFront", ["{d}/qorigin.dat", "{d}/qechos.dat"]),
    ("RA-ECHO", ["{d}/areas.rae"]),
    ("TMAIL", ["{d}/tmail.cfg", "{d}/areas.bbs", "{d}/echoes.lst"]),
    ("TosScan", ["{d}/setup.fd", "{d}/areafile.fd"]),
    ("WMail", ["{d}/wmail.prm", "{d}/areas.prm"]),
    ("AdeptXBBS", ["{d}/system/message_areas"]),
    ("XMail", ["{d}/xmail.cfg", "{d}/areas.xm"]),
]


def read(path):
    return open(path, "rb").read() if os.path.exists(path) else None


def main(out):
    os.makedirs(out, exist_ok=True)
    rows = {name: i for i, (name, _) in enumerate(PROGRAMS)}
    with tempfile.TemporaryDirectory() as tmp:
        make_importers.main(tmp)
        for case in sorted(os.listdir(tmp)):
            root = os.path.join(tmp, case)
            with open(os.path.join(root, "manifest.json")) as f:
                m = json.load(f)
            row = rows[m["program"]]
            rels = [r.replace("{d}", m["dir"]) for r in PROGRAMS[row][1]]
            files = [read(os.path.join(root, rel)) for rel in rels]
            with open(os.path.join(out, case), "wb") as f:
                f.write(bytes([row]) + pack(files))
            for i, d in enumerate(m["damage"]):
                if d["file"] not in rels:
                    continue
                damaged = list(files)
                k = rels.index(d["file"])
                damaged[k] = damage(damaged[k], d)
                with open(os.path.join(out, "%s-damage%d" % (case, i)), "wb") as f:
                    f.write(bytes([row]) + pack(damaged))


if __name__ == "__main__":
    main(sys.argv[1])
