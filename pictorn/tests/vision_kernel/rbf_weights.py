#!/usr/bin/python3
"""Kernel weights of a plane warp. Input lines "px py rx ry" (source point and the residual
after the affine part); argv[2] the kernel name, argv[3] sigma. Prints the x weights, then
the y weights, one line each."""
import sys

import numpy as np

d = np.loadtxt(sys.argv[1], ndmin=2)
kind, sigma = sys.argv[2], float(sys.argv[3])
p, res = d[:, 0:2], d[:, 2:4]
r = np.sqrt(((p[:, None, :] - p[None, :, :]) ** 2).sum(axis=2))
if kind == "linear":
    k = r
elif kind == "thin_plate":
    with np.errstate(divide="ignore", invalid="ignore"):
        k = np.where(r > 0, r * r * np.log(np.where(r > 0, r, 1)), 0)
elif kind == "gaussian":
    k = np.exp(-r * r / (sigma * sigma))
else:
    k = np.sqrt(r * r + sigma * sigma)
w = np.linalg.solve(k, res)
print(" ".join("%.9g" % x for x in w[:, 0]))
print(" ".join("%.9g" % x for x in w[:, 1]))
