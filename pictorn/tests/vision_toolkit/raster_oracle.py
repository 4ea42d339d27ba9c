#!/usr/bin/python3
"""Reference rasterisation of screen triangles (x right, y down, smaller z nearer). Reads a file:
first line "width height", then one triangle per line "x0 y0 z0 x1 y1 z1 x2 y2 z2". Prints three
lines of width * height numbers, row after row:
1. the index of the triangle that owns each pixel: the pixel centre lies strictly inside the
   triangle's x-y projection, and of all such triangles the nearest one at the centre (the
   first on a tie); -1 for none;
2. 1 where some triangle edge passes within 1e-3 of the pixel centre (the owner may differ
   there by rounding), else 0;
3. the depth of the owner at the pixel centre (0 where there is none).
Then one line with the union coverage that OpenCV's fillPoly gives the same triangles (0 or 1),
a second opinion whose edge rule differs."""
import sys

import cv2
import numpy as np

with open(sys.argv[1]) as f:
    w, h = (int(v) for v in f.readline().split())
    tris = [[float(v) for v in line.split()] for line in f if line.strip()]

ys, xs = np.mgrid[0:h, 0:w]
cx = xs + 0.5
cy = ys + 0.5
owner = np.full((h, w), -1, dtype=np.int64)
depth = np.full((h, w), np.inf)
near = np.zeros((h, w), dtype=bool)
for i, t in enumerate(tris):
    p = np.array(t, dtype=np.float64).reshape(3, 3)
    s = []
    for k in range(3):
        a, b = p[k], p[(k + 1) % 3]
        ex, ey = b[0] - a[0], b[1] - a[1]
        cross = ex * (cy - a[1]) - ey * (cx - a[0])
        length = np.hypot(ex, ey)
        if length > 0:
            dist = np.abs(cross) / length
            tpar = ((cx - a[0]) * ex + (cy - a[1]) * ey) / (length * length)
            near |= (dist < 1e-3) & (tpar > -1e-3) & (tpar < 1 + 1e-3)
        s.append(cross)
    inside = ((s[0] > 0) & (s[1] > 0) & (s[2] > 0)) | ((s[0] < 0) & (s[1] < 0) & (s[2] < 0))
    n = np.cross(p[1] - p[0], p[2] - p[1])
    if n[2] != 0:
        z = p[0][2] - (n[0] * (cx - p[0][0]) + n[1] * (cy - p[0][1])) / n[2]
    else:
        z = np.full((h, w), p[0][2])
    take = inside & (z < depth)
    owner[take] = i
    depth[take] = z[take]

print(" ".join(str(v) for v in owner.ravel()))
print(" ".join(str(int(v)) for v in near.ravel()))
print(" ".join("%.6f" % (v if np.isfinite(v) else 0.0) for v in depth.ravel()))
cover = np.zeros((h, w), dtype=np.uint8)
for t in tris:
    pts = np.round(np.array(t, dtype=np.float64).reshape(3, 3)[:, :2] * 256.0 - 128.0).astype(np.int32)
    cv2.fillPoly(cover, [pts.reshape(-1, 1, 2)], 1, lineType=cv2.LINE_8, shift=8)
print(" ".join(str(int(v)) for v in cover.ravel()))
