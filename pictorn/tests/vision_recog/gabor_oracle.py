#!/usr/bin/python3
"""Floating-point reference of the fixed-point Gabor evaluator.

  gabor_oracle.py tables         prints the 256 sine entries, then the 1024
                                 Gaussian entries (Q10, ties to even)
  gabor_oracle.py response FILE  FILE: "w h" line, h lines of w grey values,
                                 then lines "px py kx ky sigma lnP"; prints
                                 "re im" for each: the kernel
                                 a exp(-a |d|^2 / 2) exp(-i k.d), a = |k|^2 / sigma^2,
                                 over the pixel centres within the support
                                 radius sqrt(2 lnP / a), against the grey
                                 values less their mean over those pixels
"""
import sys
import numpy as np

if sys.argv[1] == "tables":
    i = np.arange(256)
    print(" ".join(str(int(v)) for v in np.rint(1024 * np.sin(i * np.pi / 128))))
    t = (np.arange(1024) - 512) / 128.0
    print(" ".join(str(int(v)) for v in np.rint(1024 * np.exp(-t * t))))
    sys.exit(0)

lines = open(sys.argv[2]).read().split("\n")
w, h = (int(v) for v in lines[0].split())
img = np.array([[float(v) for v in lines[1 + j].split()] for j in range(h)])
ys, xs = np.mgrid[0:h, 0:w]
for line in lines[1 + h:]:
    if not line.strip():
        continue
    px, py, kx, ky, sigma, lnp = (float(v) for v in line.split())
    a = (kx * kx + ky * ky) / (sigma * sigma)
    dx = xs + 0.5 - px
    dy = ys + 0.5 - py
    d2 = dx * dx + dy * dy
    taken = d2 < 2 * lnp / a
    if not taken.any():
        print("0 0")
        continue
    b = img[taken] - img[taken].mean()
    env = a * np.exp(-a * d2[taken] / 2)
    ph = kx * dx[taken] + ky * dy[taken]
    print(float(np.sum(env * np.cos(ph) * b)), float(-np.sum(env * np.sin(ph) * b)))
