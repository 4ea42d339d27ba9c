#!/usr/bin/python3
"""Scaled orthographic pose by least squares: reference points P and image points Q (one
"px py pz qx qy" line per node). The affine 2 x 3 fit of the centred points gives the first two
rows of s * R; they are made orthonormal through the SVD, the third row is their cross product.
Prints the angles about z, y and x of R = Rz(a) Ry(b) Rx(c) and the scale s."""
import sys

import numpy as np

d = np.loadtxt(sys.argv[1], ndmin=2)
p, q = d[:, 0:3], d[:, 3:5]
a, b = p - p.mean(axis=0), q - q.mean(axis=0)
m = np.linalg.lstsq(a, b, rcond=None)[0].T  # 2 x 3
u, s, vt = np.linalg.svd(m, full_matrices=False)
top = u @ vt
r = np.vstack([top, np.cross(top[0], top[1])])
alpha = np.arctan2(r[1, 0], r[0, 0])
beta = np.arctan2(-r[2, 0], np.hypot(r[0, 0], r[1, 0]))
gamma = np.arctan2(r[2, 1], r[2, 2])
print("%.9g %.9g %.9g %.9g" % (alpha, beta, gamma, s.mean()))
