#!/usr/bin/python3
"""Box means of an image file of "width height channels factor" followed by the pixel values:
the image cropped to whole blocks, each block's mean rounded to the nearest (ties to even).
Prints "outWidth outHeight" and the output values."""
import sys

import numpy as np

with open(sys.argv[1]) as f_in:
    vals = np.array(f_in.read().split(), dtype=np.int64)
w, h, c, f = (int(v) for v in vals[:4])
img = vals[4:].reshape(h, w, c)
ow, oh = w // f, h // f
blocks = img[: oh * f, : ow * f, :].reshape(oh, f, ow, f, c).astype(np.float64)
out = np.rint(blocks.mean(axis=(1, 3))).astype(np.int64)
print(ow, oh)
print(" ".join(str(v) for v in out.ravel()))
