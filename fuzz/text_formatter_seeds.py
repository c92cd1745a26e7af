#!/usr/bin/env python3
"""Writes the seed corpus of the text formatter's fuzz target: message
texts with control lines, quotes, tabs, quoted-printable text, escapes and
soft CRs, each behind its width, switch and tab-size bytes."""
import os
import sys

TEXTS = [
    b"\x01MSGID: 2:345/6 12345678\r\x01CHRS: LATIN-1 2\rHello \xe9\xe8 world\r--- x\r * Origin: o (2:345/6)\r",
    b"AB> one two three four five six\rAB> seven eight\r\rafter the quote\r",
    b"> > > > > > > > > > > > > > > > > > > > deep quote that goes on and on\r",
    b"From: a <a@b.c>\rSubject: hi\rContent-Transfer-Encoding: quoted-printable\r\rCaf=E9 =\r\nsoft=41\r",
    b"tab\tin\tthe\ttext\r\x02ae escapes\x1do\" and a\x8de composed\r",
    b"\x01RFC-Message-ID: <long.message.id.that.wraps@example.org>\r\x01FLAGS DEL LOK\rtext\r",
    b"... tag\r---\r * Origin: wrapped origin line\r(1:2/3)\rSEEN-BY: 1/2\r\x01PATH: 1/2\r",
    b"= =4 =4G abc\x02",
]

if __name__ == '__main__':
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    n = 0
    for text in TEXTS:
        for width, switches, tabs in ((80, 1, 0), (0x80 | 20, 1 | 8 | 32, 1), (26, 2 | 16, 200), (1, 4, 3)):
            n += 1
            with open(os.path.join(out, 'seed%03d' % n), 'wb') as f:
                f.write(bytes([width, switches, tabs]) + text)
