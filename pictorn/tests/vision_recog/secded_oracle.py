#!/usr/bin/python3
"""Independent parity oracle for word templates.

Input file: one array per line, "pos neg w0 w1 ...". For each array prints the
parity word computed from its definition: S = XOR of the bit positions
(32 * word + bit) of all set bits outside words pos and neg, o = their count
modulo 2, P' = 4 S + 2 o, P = P' plus its own parity bit.
"""
import sys
import numpy as np

for line in open(sys.argv[1]):
    fields = [int(v) for v in line.split()]
    if len(fields) < 2:
        continue
    pos, neg, words = fields[0], fields[1], np.array(fields[2:], dtype=np.uint64)
    s = 0
    o = 0
    for i, w in enumerate(words):
        if i in (pos, neg):
            continue
        bits = np.nonzero((int(w) >> np.arange(32)) & 1)[0]
        o ^= len(bits) & 1
        for b in bits:
            s ^= 32 * i + int(b)
    p1 = s * 4 + o * 2
    print(p1 + (bin(p1).count("1") & 1))
