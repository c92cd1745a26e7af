#!/usr/bin/env python3
"""Seeds of the AREAS.BBS reader fuzz target: lists of every kind of line
(boards, Squish and JAM bases, *.MSG directories, origin lines, comments,
pass-through lines, descriptions)."""
import os
import sys

sys.dont_write_bytecode = True  # nothing is written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from importer_seeds import pack  # noqa: E402

LISTS = {
    "kinds": b"The site's origin ! 2:280/1\r\n"
             b"123 MYECHO 2:280/1 2:280/2\r\n0 ZERO\r\n200 B200\r\n501 B501\r\n"
             b"c:/msg/echo myecho2 2:280/1 ; My description\r\n"
             b"$/srv/squish/linux/ SQ.ECHO\r\n!/srv/jam/linux JAM.ECHO\r\n"
             b"!/srv/jam/bang EXCLAIM!TAG\r\n"
             b"; comment\r\n% percent\r\n- dash\r\n# hash\r\nP /srv/pass PASS1\r\nPASSTHRU PASS2\r\n"
             b"/srv/no/tag\r\n\x1a",
    "lf": b"/srv/a A.ECHO\n/srv/b B.ECHO ;described\n",
    "empty": b"",
}

if __name__ == "__main__":
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, data in LISTS.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(pack([data]))
