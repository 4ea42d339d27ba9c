#!/usr/bin/python3
"""Independent oracle of the band spectrum map.

Input file: first line "W H fmin fmax", second line the W*H input values row
after row. Prints the output values, one a line: the input faded towards its
mean outside a centred disc, the magnitudes of its 2D DFT (scaled by 1/W^2,
zero frequency moved to (W/2, H/2)), in rows 0 .. H/2-1 the cells at distance d
from the centre with rmin <= d < rmax, each times d, scaled to unit length.
"""
import sys
import numpy as np

lines = open(sys.argv[1]).read().split("\n")
w, h, fmin, fmax = lines[0].split()
w, h, fmin, fmax = int(w), int(h), float(fmin), float(fmax)
x = np.array([float(v) for v in lines[1].split()], dtype=np.float64).reshape(h, w)
m = x.mean()
r = w // 2
r0 = r - w // 8
slope = 8.0 / r
yy, xx = np.mgrid[0:h, 0:w]
d = np.sqrt((r - xx) ** 2 + (h // 2 - yy) ** 2)
g = 1.0 / (np.exp((d - r0) * slope) + 1.0)
img = g * x + m * (1.0 - g)
mag = np.fft.fftshift(np.abs(np.fft.fft2(img)) / (w * w))
rmin = float(np.float32(fmin / np.pi * r))  # the limits are kept as floats
rmax = float(np.float32(fmax / np.pi * r))
out = []
for y in range(h // 2):
    for c in range(w):
        dist = np.sqrt((h // 2 - y) ** 2 + (w // 2 - c) ** 2)
        if rmin <= dist < rmax:
            out.append(mag[y, c] * dist)
out = np.array(out)
s = (out ** 2).sum()
if s > 0:
    out = out / np.sqrt(s)
for v in out:
    print("%.9g" % v)
