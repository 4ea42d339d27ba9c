#!/usr/bin/python3
"""Forward pass of a small bundled network in numpy (float64), as an independent oracle.
Input file: "image W H v..." then one line per layer:
  conv fB rB kw kh sx sy tx ty W H weights...      (rB kernels of kh rows x kw*fB values)
  convpool fB rB kw kh cx cy pw ph W H weights...  (conv step in columns and rows)
  maxpool fB pw ph tx ty W H
  norm fB g xb
  full rw rh fw fh weights...                      (rw*rh images of fh x fw)
  biastanh bias...  |  tanh  |  clip  |  rlin
Prints the rear image: "W H" and its values row by row."""
import sys

import numpy as np

tok = open(sys.argv[1]).read().split()
pos = 0


def take(n=1, kind=float):
    global pos
    vals = [kind(t) for t in tok[pos:pos + n]]
    pos += n
    return vals if n != 1 else vals[0]


assert tok[pos] == "image"
pos += 1
w, h = take(2, int)
img = np.array(take(w * h), dtype=np.float64).reshape(h, w)

while pos < len(tok):
    kind = tok[pos]
    pos += 1
    if kind == "conv":
        fb, rb, kw, kh, sx, sy, tx, ty, ow, oh = take(10, int)
        ker = np.array(take(rb * kh * kw * fb)).reshape(rb, kh, kw, fb)
        m = img.reshape(img.shape[0], -1, fb)
        out = np.zeros((oh, ow, rb))
        for y in range(oh):
            for x in range(ow):
                win = m[y * ty: y * ty + (kh - 1) * sy + 1: sy, x * tx: x * tx + (kw - 1) * sx + 1: sx, :]
                out[y, x, :] = np.tensordot(ker, win, axes=([1, 2, 3], [0, 1, 2]))
        img = out.reshape(oh, ow * rb)
    elif kind == "convpool":
        fb, rb, kw, kh, cx, cy, pw, ph, ow, oh = take(10, int)
        ker = np.array(take(rb * kh * kw * fb)).reshape(rb, kh, kw * fb)
        out = np.full((oh, ow, rb), -np.inf)
        for y in range(oh):
            for x in range(ow):
                for j in range(ph):
                    for i in range(pw):
                        c0 = x * pw * cx + i * cx
                        r0 = y * ph * cy + j
                        win = img[r0: r0 + kh, c0: c0 + kw * fb]
                        out[y, x, :] = np.maximum(out[y, x, :], np.tensordot(ker, win, axes=([1, 2], [0, 1])))
        img = out.reshape(oh, ow * rb)
    elif kind == "maxpool":
        fb, pw, ph, tx, ty, ow, oh = take(7, int)
        m = img.reshape(img.shape[0], -1, fb)
        out = np.zeros((oh, ow, fb))
        for y in range(oh):
            for x in range(ow):
                out[y, x, :] = m[y * ty: y * ty + ph, x * tx: x * tx + pw, :].max(axis=(0, 1))
        img = out.reshape(oh, ow * fb)
    elif kind == "norm":
        fb = take(1, int)
        g = take(1)
        xb = take(1, int)
        m = img.reshape(img.shape[0], xb, fb)
        img = (m / np.sqrt((m * m).sum(axis=2, keepdims=True) + g)).reshape(img.shape[0], xb * fb)
    elif kind == "full":
        rw, rh, fw, fh = take(4, int)
        ws = np.array(take(rw * rh * fh * fw)).reshape(rh, rw, fh, fw)
        img = np.tensordot(ws, img[:fh, :fw], axes=([2, 3], [0, 1]))
    elif kind == "biastanh":
        img = np.tanh(img + np.array(take(img.size)).reshape(img.shape))
    elif kind == "tanh":
        img = np.tanh(img)
    elif kind == "clip":
        img = np.clip(img, -1.0, 1.0)
    elif kind == "rlin":
        img = np.maximum(img, 0.0)
    else:
        raise SystemExit("unknown layer " + kind)

print(img.shape[1], img.shape[0])
print(" ".join(repr(float(v)) for v in img.ravel()))
