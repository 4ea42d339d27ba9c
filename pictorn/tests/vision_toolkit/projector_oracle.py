#!/usr/bin/python3
"""Feature vector of a face patch: reads "width height step rows" and the pixel values (row after
row), then the basis rows. The patch is every step-th pixel of every step-th row; its pixels minus
their mean are scaled to unit length (v), then projected onto the rows and back (sum r_i (r_i . v)).
Prints v on one line and the projection on the next."""
import sys

import numpy as np

with open(sys.argv[1]) as f_in:
    vals = np.array(f_in.read().split(), dtype=np.float64)
w, h, step, k = (int(v) for v in vals[:4])
img = vals[4 : 4 + w * h].reshape(h, w)
patch = img[::step, ::step].ravel()
v = patch - patch.mean()
n = np.linalg.norm(v)
if n > 0:
    v = v / n
rows = vals[4 + w * h :].reshape(k, v.size)
out = rows.T @ (rows @ v)
print(" ".join(repr(x) for x in v))
print(" ".join(repr(x) for x in out))
