#!/usr/bin/python3
"""Reference values of the compound vector maps. Reads a JSON list of cases and prints, per case,
the mapped vector on one line. Linear maps are matrices (out = M x); kernels are fermi kernels
1 / (1 + exp(-(a . b - thr) * factor)).

kernel: x, maps [M], vecs [c], kernels [[thr, factor]] (kernel min(i, K - 1) for map i), fixed M
        or null, fixed_weight, bypass, spheric, additive, weight_pre / main_pre M or null
ldp:    x, basis [b], diag [] or [d], complementary, bijective, vec [] or offset
bi:     x, c, thr, factor (the weight w = fermi(c . W x)), Q, R, weight_pre / main_pre M or null"""
import json
import sys

import numpy as np


def fermi(a, b, k):
    return 1.0 / (1.0 + np.exp(-(np.dot(a, b) - k[0]) * k[1]))


def lin(m, x):
    return x if m is None else np.array(m, dtype=np.float64) @ x


def unit(v):
    n = np.linalg.norm(v)
    return v if n == 0 else v / n


def kernel(c):
    x = np.array(c["x"], dtype=np.float64)
    wx = lin(c["weight_pre"], x)
    ks = c["kernels"]
    w = [fermi(wx, np.array(v), ks[min(i, len(ks) - 1)]) for i, v in enumerate(c["vecs"][: len(c["maps"])])]
    total = sum(w) + (c["fixed_weight"] if c["fixed"] is not None else 0.0) + c["bypass"]
    norm = 1.0 / total if total > 0 else 0.0
    mx = lin(c["main_pre"], x)
    parts = []
    for m, wi in zip(c["maps"], w):
        y = lin(m, mx)
        parts.append((unit(y) if c["spheric"] else y) * norm * wi)
    if c["fixed"] is not None:
        y = lin(c["fixed"], mx)
        parts.append((unit(y) if c["spheric"] else y) * norm * c["fixed_weight"])
    if c["bypass"] > 0:
        parts.append(mx * norm * c["bypass"])
    out = sum(parts) if c["additive"] else np.concatenate(parts)
    return unit(out) if c["spheric"] else out


def ldp(c):
    x = np.array(c["x"], dtype=np.float64)
    b = np.array(c["basis"], dtype=np.float64)
    coef = b @ x
    d = np.array(c["diag"]) if c["diag"] else np.ones(len(b))
    out = b.T @ (coef * d)
    if c["complementary"]:
        out = x - out
    elif c["bijective"]:
        out = out + (x - b.T @ coef)
    if c["vec"]:
        out = out + np.array(c["vec"])
    return out


def bi(c):
    x = np.array(c["x"], dtype=np.float64)
    w = fermi(lin(c["weight_pre"], x), np.array(c["c"]), [c["thr"], c["factor"]])
    mx = lin(c["main_pre"], x)
    return w * lin(c["Q"], mx) + (1 - w) * lin(c["R"], mx)


with open(sys.argv[1]) as f_in:
    cases = json.load(f_in)
for case in cases:
    out = {"kernel": kernel, "ldp": ldp, "bi": bi}[case["kind"]](case)
    print(" ".join(repr(float(v)) for v in np.atleast_1d(out)))
