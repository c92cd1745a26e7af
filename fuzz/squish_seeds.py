#!/usr/bin/env python3
"""Writes the seed corpus of the Squish fuzz target through the Squish
fixture script: healthy bases, kludges and free frames, and its whole table
of damaged bases, each packed as the target reads its input."""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, '..', 'tests', 'fixtures', 'squish', 'squish_fixture.py')

if __name__ == '__main__':
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, 'corpus', 'squish')
    sys.exit(subprocess.call([sys.executable, SCRIPT, 'seeds', out]))
