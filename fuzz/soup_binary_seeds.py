#!/usr/bin/env python3
"""Writes the seed corpus of the SOUP 'b' message file fuzz target: the
message files of that format in the SOUP packet fixture script's scenarios,
healthy and damaged."""
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from soup_seeds import write_seeds  # noqa: E402

write_seeds("bB", sys.argv[1])
