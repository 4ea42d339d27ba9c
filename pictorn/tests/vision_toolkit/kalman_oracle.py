#!/usr/bin/env python3
"""A textbook constant-rate Kalman filter (state value and rate) in numpy.

Arguments: p00 p11 p01 qx qy qz r, then triples t z w. Prints, per measurement,
the filtered value, the rate and the prediction one time unit later."""
import sys

import numpy as np

a = [float(v) for v in sys.argv[1:]]
p_init = np.array([[a[0], a[2]], [a[2], a[1]]])
q = np.array([[a[3], a[5]], [a[5], a[4]]])
r = a[6]
meas = [a[i:i + 3] for i in range(7, len(a), 3)]
state = None
P = None
t_last = None
for t, z, w in meas:
    if state is None:
        state = np.array([z, 0.0])
        P = p_init.copy()
    else:
        dt = t - t_last
        F = np.array([[1.0, dt], [0.0, 1.0]])
        # the value moves with the rate; the rate itself is kept
        state = F @ state
        P = F @ P @ F.T + q
        H = np.array([[1.0, 0.0]])
        S = (H @ P @ H.T)[0, 0] + w * r
        K = (P @ H.T / S).ravel() if S > 0 else np.zeros(2)
        state = state + K * (z - state[0])
        P = (np.eye(2) - np.outer(K, H)) @ P
    t_last = t
    print(state[0], state[1], state[0] + state[1] * 1.0)
