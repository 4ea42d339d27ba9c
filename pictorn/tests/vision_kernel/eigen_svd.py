#!/usr/bin/python3
"""Reference spectra by numpy. Input: blocks "m n" followed by m*n values (row major).
Mode "eig": eigenvalues of each symmetric block, descending, one line per block.
Mode "svd": singular values of each block, descending, one line per block."""
import sys

import numpy as np

mode, path = sys.argv[1], sys.argv[2]
vals = open(path).read().split()
pos = 0
while pos < len(vals):
    m, n = int(vals[pos]), int(vals[pos + 1])
    pos += 2
    a = np.array([float(v) for v in vals[pos:pos + m * n]]).reshape(m, n)
    pos += m * n
    if mode == "eig":
        w = np.linalg.eigh(a)[0][::-1]
    else:
        w = np.linalg.svd(a, compute_uv=False)
    print(" ".join("%.9g" % x for x in w))
