#!/usr/bin/python3
"""Fourier magnitudes of a square patch file of "width height" followed by the pixel values:
the patch faded towards its mean outside a centred disc (logistic window, half value at
3/8 of the width), standardised to mean 0 and deviation 1, then |fft2| / n^2. Prints the
values of the first height // 2 rows."""
import sys

import numpy as np

with open(sys.argv[1]) as f_in:
    vals = np.array(f_in.read().split(), dtype=np.float64)
w, h = int(vals[0]), int(vals[1])
img = vals[2:].reshape(h, w)
r_half = w // 2
ys, xs = np.mgrid[0:h, 0:w]
d = np.sqrt((r_half - xs) ** 2.0 + (h // 2 - ys) ** 2.0)
g = 1.0 / (np.exp((d - (r_half - w // 8)) * 8.0 / r_half) + 1.0)
img = g * img + (1.0 - g) * img.mean()
sd = img.std()
img = (img - img.mean()) / sd if sd > 0 else np.zeros_like(img)
mag = np.abs(np.fft.fft2(img)) / (w * h)
print(" ".join("%.9g" % v for v in mag[: h // 2, :].ravel()))
