#!/usr/bin/python3
"""Least-squares affine map of the points p onto q (one "px py qx qy" line per pair),
printed as m11 m12 m21 m22 tx ty."""
import sys

import numpy as np

data = np.loadtxt(sys.argv[1], ndmin=2)
p, q = data[:, 0:2], data[:, 2:4]
a = np.hstack([p, np.ones((len(p), 1))])
sol, _, _, _ = np.linalg.lstsq(a, q, rcond=None)
m = sol[0:2, :].T
t = sol[2, :]
print("%.9g %.9g %.9g %.9g %.9g %.9g" % (m[0, 0], m[0, 1], m[1, 0], m[1, 1], t[0], t[1]))
