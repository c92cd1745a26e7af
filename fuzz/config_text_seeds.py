#!/usr/bin/env python3
"""Seeds of the configuration text fuzz target: the sample configuration of
the fixtures and small configurations of every kind of line (conditions,
includes, area lines and imports, groups, addresses, numbers and texts at
their limits)."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLE = os.path.join(HERE, "..", "tests", "fixtures", "config", "kestro.cfg")

SEEDS = {
    "conditions": b"IF OS2\nADDRESS 2:250/1\nELIF 0\nADDRESS 2:250/2\nELSE\nAKA 3:1/1\nENDIF\n"
                  b"IF 1\nIF 0\nENDIF\nELSE\nENDIF\nENDIF\nIGNORE\nAREA X x J /x\nENDIF\n",
    "includes": b"INCLUDE kestro.cfg\nINCLUDE /dev/zero\nINCLUDE missing.cfg\nINCLUDE /\n"
                b"AREAFILE ECHOLIST kestro.cfg\nAREAFILE AreasBBS kestro.cfg -S=EBG\n",
    "areas": b"ADDRESS 2:250/1@fidonet\nAKA 99999:99999/99999.99999\nAKA 65535:65535/65535.65535\n"
             b"AREA NETMAIL Netmail N /srv/net\nAREA FIDO.TEST \"A test\" J /srv/jam 1 PVT\n"
             b"AREA BOARD.ONE Board H 12\nAREA BOARD.BAD Board H 999\n"
             b"AREADEF FIDO.DEF \"Def\" A Echo Jam /srv/def 2:250/99999 . PVT\n"
             b"AREASEP SEP \"---\" A Echo\nAREADESC FIDO.TEST \"New\" B - - x\n"
             b"MAPDRIVELETTER C /srv/fido\nAREA C.ECHO c J C:\\..\\..\\etc\\x\n",
    "groups": b"GROUP FIDO.*\nMEMBERAREAS FIDO.*\nORIGIN \"Group origin\"\nTAGLINE t\nAKA 2:1/1\n"
              b"ENDOFGROUP\nGROUP\nENDOFGROUP\n",
    "texts": b"USERNAME " + b"x" * 300 + b"\nORIGIN \"" + b"o" * 100 + b"\"\nTAGLINE\n"
             b"ADDRBOOKENTRY joe, Joe Bloggs, 3/4, \"Re: hi\", PVT CRA\nFREQREDIRECT 2:1/1 2:1/2\n"
             b"TEMPLATE /srv/t.tpl \"T\" 2:1/1\nEXTPROGRAM 1 0 /bin/true\n" + b"A" * 1200 + b"\n",
    "areafile": b"ADDRESS 2:250/1\nAREAFILE Squish /nowhere\nAREAFILE FMail\nAREAFILE NoSuchProgram x\n"
                b"AREAFILE timEd -c/nowhere/timed.cfg\n",
}

if __name__ == "__main__":
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
    with open(SAMPLE, "rb") as f:
        sample = f.read()
    with open(os.path.join(out, "sample"), "wb") as f:
        f.write(sample)
