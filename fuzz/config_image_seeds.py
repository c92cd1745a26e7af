#!/usr/bin/env python3
"""Writes the seed corpus of the compiled configuration image fuzz target:
the target itself compiles a configuration of ours and writes the part of
its image that an input stands for, so no image is kept in the tree."""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TARGET = os.path.join(HERE, '..', 'build', 'fuzz', 'config_image_fuzz')

if __name__ == '__main__':
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    env = dict(os.environ, KTR_FUZZ_WRITE_SEEDS=out)
    sys.exit(subprocess.call([TARGET, '-runs=0'], env=env))
