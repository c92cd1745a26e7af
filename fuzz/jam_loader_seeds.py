#!/usr/bin/env python3
"""Writes the seed corpus of the JAM loader fuzz target: small bases of our
own making (healthy echomail and netmail, an empty base, damaged ones), each
packed as the target reads its input."""
import os
import struct
import sys

def crc(text):
    # The JAM name checksum: CRC-32 of the lower-cased text, not inverted.
    import binascii
    return (~binascii.crc32(text.lower().encode())) & 0xFFFFFFFF

def subfield(lo, data):
    data = data.encode() if isinstance(data, str) else data
    return struct.pack('<HHI', lo, 0, len(data)) + data

def base(messages, base_num=1):
    jhr = bytearray(b'JAM\0' + struct.pack('<6I', 1700000000, 0, len(messages), 0xFFFFFFFF, base_num, 0))
    jhr += bytes(1024 - len(jhr))
    jdx = bytearray()
    jdt = bytearray()
    for i, (sfs, text, attr, to) in enumerate(messages):
        sf = b''.join(subfield(lo, d) for lo, d in sfs)
        off = len(jhr)
        hdr = b'JAM\0' + struct.pack('<HH', 1, 0) + struct.pack(
            '<17I', len(sf), 0, 0xFFFFFFFF, 0xFFFFFFFF, 0, 2 if i == 0 else 0,
            3 if i == 1 else 0, 1700000000, 0, 1700000001, (base_num + i) & 0xFFFFFFFF, attr, 0,
            len(jdt), len(text), 0xFFFFFFFF, 0)
        jhr += hdr + sf
        jdt += text
        jdx += struct.pack('<II', crc(to), off)
    jlr = struct.pack('<4I', crc('Sysop Name'), crc('Sysop Name'), base_num, base_num)
    return bytes(jhr), bytes(jdx), jlr, bytes(jdt)

def pack(files, kind):
    jhr, jdx, jlr, jdt = files
    return struct.pack('<4I', len(jhr), len(jdx), len(jlr), len(jdt)) + bytes([kind]) + jhr + jdx + jlr + jdt

def main(out):
    os.makedirs(out, exist_ok=True)
    echo = [
        ([(2, 'Ann'), (3, 'Sysop Name'), (6, 'Hello'), (0, '2:250/1'), (4, '2:250/1 12345678'),
          (7, 'KTR2'), (2000, 'TZUTC: 0100'), (2001, ' '.join(['250/%d' % i for i in range(40)])),
          (2002, '250/1 2')],
         b'Body text\r--- \r * Origin: x (2:250/1)\r', 0x1000010, 'Sysop Name'),
        ([(2, 'Bob'), (3, 'All'), (6, 'Re: Hello'), (5, '2:250/1 12345678'), (9, 'file.zip'),
          (2003, 'DIR IMM'), (9999, 'foreign')],
         b'Reply\r', 0x1000001, 'All'),
        ([(2, 'Cy'), (3, 'All')], b'', 0x80000000, 'All'),
    ]
    net = [
        ([(2, 'Joe'), (3, 'Sysop Name'), (6, 'Netmail'), (0, '1:105/2.7'), (1, '2:250/1.5@fidonet'),
          (0, '9:9/9'), (8, '2:250/1 @20240101.000000 KTR2')],
         b'Netmail body\r', 0x2000005, 'Sysop Name'),
    ]
    seeds = {
        'empty': ((b'', b'', b'', b''), 0),
        'echo': (base(echo), 0),
        'netmail': (base(net), 1),
        'high_base': (base(echo, 0xFFFFFFFE), 0),
    }
    jhr, jdx, jlr, jdt = base(echo)
    seeds['truncated'] = ((jhr[:len(jhr) - 40], jdx, jlr, jdt), 0)
    seeds['bad_index'] = ((jhr, jdx[:12] + struct.pack('<I', 0x7FFFFFFF) + jdx[16:], jlr, jdt), 0)
    seeds['bad_signature'] = ((b'XAM' + jhr[3:], jdx, jlr, jdt), 1)
    for name, (files, kind) in seeds.items():
        with open(os.path.join(out, name), 'wb') as f:
            f.write(pack(files, kind))

if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), 'corpus', 'jam_loader'))
