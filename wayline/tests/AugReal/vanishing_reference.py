#!/usr/bin/python3
"""Reference runs of the vanishing-point detector's image steps with OpenCV's
Python interface, on the PNG frames the C++ tests wrote.

  edges FRAME.png          edges of a frame: "edges <count> <checksum>", then
                           "segment x1 y1 x2 y2" for every probabilistic Hough segment
  mask FRAME.png...        the mask learnt from the frames: "mask <count> <checksum>"
  solve ROWS.txt           least squares (QR) of rows "a b c" (a x + b y = c): "point x y"

The checksum is the sum of (x * 7 + y * 13) over the non-zero pixels.
"""
import sys

import cv2
import numpy as np


def checksum(image):
    ys, xs = np.nonzero(image)
    return int(np.count_nonzero(image)), int((xs.astype(np.int64) * 7 + ys.astype(np.int64) * 13).sum())


def edges(path):
    frame = cv2.imread(path, cv2.IMREAD_GRAYSCALE)
    e = cv2.Canny(frame, 60, 180, apertureSize=3)
    print("edges %d %d" % checksum(e))
    lines = cv2.HoughLinesP(e, 1, np.pi / 180, 80, minLineLength=30, maxLineGap=10)
    for x1, y1, x2, y2 in ([] if lines is None else lines[:, 0]):
        print("segment %d %d %d %d" % (x1, y1, x2, y2))


def mask(paths):
    counts = None
    for p in paths:
        frame = cv2.imread(p, cv2.IMREAD_GRAYSCALE)
        e = cv2.Canny(frame, 60, 180, apertureSize=3)
        ones = np.clip(e.astype(np.int32) - 254, 0, 255).astype(np.uint8)
        counts = ones if counts is None else cv2.add(counts, ones)
    e = cv2.Canny(counts, 150, 300, apertureSize=5)
    m = cv2.dilate(e, np.ones((3, 3), np.uint8), iterations=4)
    print("mask %d %d" % checksum(m))


def solve(path):
    rows = np.loadtxt(path, dtype=np.float32, ndmin=2)
    ok, x = cv2.solve(rows[:, :2], rows[:, 2:3], flags=cv2.DECOMP_QR)
    print("point %.4f %.4f" % (x[0, 0], x[1, 0]))


if __name__ == "__main__":
    mode, args = sys.argv[1], sys.argv[2:]
    if mode == "edges":
        edges(args[0])
    elif mode == "mask":
        mask(args)
    else:
        solve(args[0])
