# wave vectors of a bank of L levels x D directions: |k| = maximum * factor^l at angles d pi / D,
# one "kx ky" per line; arguments L D maximum factor
import sys
import numpy as np

levels, directions = int(sys.argv[1]), int(sys.argv[2])
maximum, factor = float(sys.argv[3]), float(sys.argv[4])
for l in range(levels):
    m = maximum * factor ** l
    for d in range(directions):
        phi = d * np.pi / directions
        print("%.9g %.9g" % (np.float32(np.cos(phi) * m), np.float32(np.sin(phi) * m)))
