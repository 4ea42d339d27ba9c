# forward pass of a perceptron with the library's piecewise-linear logistic (knots every 0.5 on
# [-10, 10], six significant digits; 1e-5 below -10, 0.99999 from 10 on).
# args: n0 n1 ... nL ; then per layer, per node, its n_{l-1} weights and its threshold; then inputs
# of n0 values each, until the end. Prints the outputs of each input on one line.
import sys
import numpy as np

xs = np.arange(-20, 21) / 2.0
ys = np.array([float("%.6g" % v) for v in 1.0 / (1.0 + np.exp(-xs))])


def f(s):
    return np.where(s < -10, 1e-5, np.where(s >= 10, 0.99999, np.interp(s, xs, ys)))


a = sys.argv[1:]
layers = int(a[0])
sizes = [int(v) for v in a[1:2 + layers]]
vals = np.array([float(v) for v in a[2 + layers:]])
pos = 0
mats = []
for l in range(layers):
    n_in, n_out = sizes[l], sizes[l + 1]
    block = vals[pos:pos + n_out * (n_in + 1)].reshape(n_out, n_in + 1)
    pos += n_out * (n_in + 1)
    mats.append(block)
inputs = vals[pos:].reshape(-1, sizes[0])
for x in inputs:
    h = x
    for m in mats:
        h = f(m[:, :-1] @ h - m[:, -1])
    print(" ".join("%.9g" % v for v in h))
