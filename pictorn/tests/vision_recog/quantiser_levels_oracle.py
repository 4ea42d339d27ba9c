#!/usr/bin/python3
"""Independent level oracle of the quantiser.

Input file: first line "bits n", then n lines "x t0 t1 ... t(2^bits - 2)": a
value and its ascending thresholds. Prints for each the number of thresholds
that are less than or equal to x (numpy's right-sided search).
"""
import sys
import numpy as np

lines = open(sys.argv[1]).read().split("\n")
bits, n = (int(v) for v in lines[0].split())
for line in lines[1:1 + n]:
    fields = np.array([float(v) for v in line.split()], dtype=np.float32)
    print(int(np.searchsorted(fields[1:], fields[0], side="right")))
