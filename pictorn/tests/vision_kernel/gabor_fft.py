# Reference values for the frequency-domain Gabor transforms.
#   fft <file> <n>: the n x n bytes of <file>, numpy.fft.fft2 / n^2, one "re im" per pixel, row by row
#   conv <file> <n> <sigma> <kx> <ky> <x> <y> ...: the circular convolution of the image with the
#       DC-free analytic Gabor wavelet (ky pointing up, image rows down) at the positions, "re im" each
import sys
import numpy as np

mode, path, n = sys.argv[1], sys.argv[2], int(sys.argv[3])
img = np.fromfile(path, dtype=np.uint8, count=n * n).reshape(n, n).astype(np.float64)
if mode == "fft":
    f = np.fft.fft2(img) / (n * n)
    for v in f.ravel():
        print("%.9g %.9g" % (v.real, v.imag))
else:
    sigma, kx, ky = float(sys.argv[4]), float(sys.argv[5]), float(sys.argv[6])
    k2 = kx * kx + ky * ky
    d = np.arange(n)
    d = np.where(d >= n // 2, d - n, d)
    dx, dy = np.meshgrid(d, d)
    g = (k2 / sigma ** 2) * np.exp(-k2 * (dx * dx + dy * dy) / (2 * sigma ** 2))
    psi = g * (np.exp(1j * (kx * dx - ky * dy)) - np.exp(-sigma ** 2 / 2))
    pos = [int(v) for v in sys.argv[7:]]
    for i in range(0, len(pos), 2):
        x, y = pos[i], pos[i + 1]
        # sum over pixels (u, v) of I(u, v) psi(x - u, y - v), offsets wrapped
        ox = (x - np.arange(n)) % n
        oy = (y - np.arange(n)) % n
        r = np.sum(img * psi[np.ix_(oy, ox)])
        print("%.9g %.9g" % (r.real, r.imag))
