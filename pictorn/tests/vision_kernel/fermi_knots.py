# logistic 1 / (1 + exp(-x)) at x = -10, -9.5, ..., 10, six significant digits, one "x value" per line
import numpy as np

xs = np.arange(-20, 21) / 2.0
for x, y in zip(xs, 1.0 / (1.0 + np.exp(-xs))):
    print("%.1f %.6g" % (x, y))
