#!/usr/bin/python3
"""Reference shape fits of a face topology. Reads a file of lines:
  "n", the 3n mean coordinates, the 3n(n-1) pair floats (a, b, c, d, e, f per pair (i, j),
  j < i, in the order i = 1 .. n-1, j = 0 .. i-1), a shape of 3n floats (each of these three
  lines ends in a 0 that is not part of it), then one line per record "node x y p11 p12 p22".
The energies are written from their definitions and turned into normal equations by
polarisation (H[a][b] = (E(ea + eb) - E(ea) - E(eb) + E(0)) / 2 of the quadratic part), so no
block layout is shared with the code under test. Prints five lines:
1. the pairwise 3n x 3n precision matrix, row after row;
2. that matrix times the mean shape;
3. the prior energy of the given shape;
4. the shape of the full fit (prior + records + anchoring of node 0);
5. the shape of the isotropic fit (pair weights a third of the trace, record weights half the
   trace, acting on x, y and towards z = 0)."""
import sys

import numpy as np

with open(sys.argv[1]) as f:
    lines = [line.split() for line in f if line.strip()]
n = int(lines[0][0])
mean = np.array([float(v) for v in lines[1][:-1]], dtype=np.float64).reshape(n, 3)
prec = np.array([float(v) for v in lines[2][:-1]], dtype=np.float64)
shape = np.array([float(v) for v in lines[3][:-1]], dtype=np.float64)
records = [(int(r[0]), *(float(v) for v in r[1:])) for r in lines[4:]]

pairs = []
k = 0
for i in range(1, n):
    for j in range(i):
        a, b, c, d, e, g = prec[6 * k:6 * k + 6]
        pairs.append((i, j, np.array([[a, b, c], [b, d, e], [c, e, g]])))
        k += 1


def prior(p):
    p = p.reshape(n, 3)
    s = 0.0
    for i, j, m in pairs:
        delta = (p[i] - mean[i]) - (p[j] - mean[j])
        s += delta @ m @ delta
    return s


def full_energy(p):
    q = p.reshape(n, 3)
    s = prior(p)
    for node, x, y, p11, p12, p22 in records:
        r = q[node, :2] - np.array([x, y])
        s += r @ np.array([[p11, p12], [p12, p22]]) @ r
    s += q[0, 2] ** 2
    if not records:
        s += q[0, 0] ** 2 + q[0, 1] ** 2
    return s


def iso_energy(p):
    q = p.reshape(n, 3)
    s = 0.0
    for i, j, m in pairs:
        w = np.float32(np.trace(m)) * np.float32(0.33333334)
        delta = (q[i] - mean[i]) - (q[j] - mean[j])
        s += w * (delta @ delta)
    for node, x, y, p11, p12, p22 in records:
        w = (p11 + p22) * 0.5
        s += w * ((q[node, 0] - x) ** 2 + (q[node, 1] - y) ** 2 + q[node, 2] ** 2)
    if not records:
        s += q[0] @ q[0]
    return s


def normal_equations(energy):
    """H and b of energy(p) = p'Hp - 2b'p + c."""
    dim = 3 * n
    zero = np.zeros(dim)
    c = energy(zero)
    basis = np.eye(dim)
    single = [energy(basis[a]) for a in range(dim)]
    single_neg = [energy(-basis[a]) for a in range(dim)]
    h = np.zeros((dim, dim))
    for a in range(dim):
        for b in range(dim):
            h[a, b] = (energy(basis[a] + basis[b]) - single[a] - single[b] + c) / 2.0
    # E(e) - E(-e) = -4 b
    bvec = np.array([(single_neg[a] - single[a]) / 4.0 for a in range(dim)])
    return h, bvec


def prior_only(p):
    return prior(p)


hp, _ = normal_equations(prior_only)
print(" ".join("%.9g" % v for v in hp.ravel()))
print(" ".join("%.9g" % v for v in hp @ mean.ravel()))
print("%.9g" % prior(shape))
h, b = normal_equations(full_energy)
print(" ".join("%.9g" % v for v in np.linalg.solve(h, b)))
h, b = normal_equations(iso_energy)
print(" ".join("%.9g" % v for v in np.linalg.solve(h, b)))
