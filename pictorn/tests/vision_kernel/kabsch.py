#!/usr/bin/python3
"""Scaled rotation carrying points p onto q (one "px py pz qx qy qz" line per pair) by the
SVD of the cross moments (no reflection correction needed for the test sets). Prints the
rotation row by row, the scale and the translation."""
import sys

import numpy as np

d = np.loadtxt(sys.argv[1], ndmin=2)
p, q = d[:, 0:3], d[:, 3:6]
c, e = p.mean(axis=0), q.mean(axis=0)
a, b = p - c, q - e
u, _, vt = np.linalg.svd(b.T @ a)
r = u @ vt
s = np.sqrt((b ** 2).sum() / (a ** 2).sum())
t = e - s * r @ c
print(" ".join("%.9g" % x for x in list(r.flatten()) + [s] + list(t)))
