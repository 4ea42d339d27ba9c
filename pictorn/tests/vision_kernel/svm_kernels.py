# Kernels and SVM decision values in numpy. Prints the Gaussian table exp(-j/8), j = 0..79,
# rounded to six significant digits on the first line; then for each case of the test
# (args: sigma fermi_threshold fermi_factor thr dim nsv then the support vectors, their coefficients
# and the input vectors, all flat) one line: linear, Fermi and table-Gaussian decision per input.
import sys
import numpy as np

table = np.array([float("%.6g" % np.exp(-j / 8.0)) for j in range(80)])
print(" ".join("%.6g" % v for v in table))
if len(sys.argv) > 1:
    a = [float(v) for v in sys.argv[1:]]
    sigma, ft, ff, thr, dim, nsv = a[0], a[1], a[2], a[3], int(a[4]), int(a[5])
    rest = np.array(a[6:])
    sv = rest[:dim * nsv].reshape(nsv, dim)
    cff = rest[dim * nsv:dim * nsv + nsv]
    xs = rest[dim * nsv + nsv:].reshape(-1, dim)

    def gauss(x, s):
        u = 8.0 * np.sum((x - s) ** 2) / (sigma * sigma)
        return 0.0 if u >= 79 else np.interp(u, np.arange(80), table)

    for x in xs:
        lin = sum(c * (x @ s) for c, s in zip(cff, sv)) - thr
        fer = sum(c / (1.0 + np.exp(-(x @ s - ft) * ff)) for c, s in zip(cff, sv)) - thr
        gau = sum(c * gauss(x, s) for c, s in zip(cff, sv)) - thr
        print("%.9g %.9g %.9g" % (lin, fer, gau))
