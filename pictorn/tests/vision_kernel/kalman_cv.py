# Constant-velocity tracking in the plane (state x, y, vx, vy; x and y measured) with a seeded
# measurement track, filtered by the textbook Kalman equations in numpy and by OpenCV's
# cv2.KalmanFilter with the same constant F and Q. args: seed steps dt
# F = I + dt A; Q(dt) per axis [[0.01 + 0.05 dt^2, 0.02 dt^2], [0.02 dt^2, 0.1 dt]]; R = diag(0.3, 0.2);
# P0 = diag(4, 4, 1, 1); x0 = 0.
# Per step one line: z0 z1, numpy x (4), numpy P (16, row by row), OpenCV x (4), OpenCV P (16).
import sys
import numpy as np
import cv2

seed, steps, dt = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3])
rng = np.random.default_rng(seed)
F = np.eye(4)
F[0, 2] = F[1, 3] = dt
Q = np.zeros((4, 4))
for p, v in ((0, 2), (1, 3)):
    Q[p, p] = 0.01 + 0.05 * dt * dt
    Q[p, v] = Q[v, p] = 0.02 * dt * dt
    Q[v, v] = 0.1 * dt
H = np.zeros((2, 4))
H[0, 0] = H[1, 1] = 1
R = np.diag([0.3, 0.2])
P0 = np.diag([4.0, 4.0, 1.0, 1.0])

truth = np.array([1.0, -2.0, 0.8, 0.5])
x = np.zeros(4)
P = P0.copy()
kf = cv2.KalmanFilter(4, 2, 0, cv2.CV_64F)
kf.transitionMatrix = F.copy()
kf.processNoiseCov = Q.copy()
kf.measurementMatrix = H.copy()
kf.measurementNoiseCov = R.copy()
kf.errorCovPost = P0.copy()
kf.statePost = np.zeros((4, 1))
for _ in range(steps):
    truth = F @ truth + rng.normal(0, 0.05, 4)
    z = H @ truth + rng.normal(0, 0.4, 2)
    z = np.round(z, 4)
    x = F @ x
    P = F @ P @ F.T + Q
    S = H @ P @ H.T + R
    K = P @ H.T @ np.linalg.inv(S)
    x = x + K @ (z - H @ x)
    P = P - K @ H @ P
    kf.predict()
    kf.correct(z.reshape(2, 1))
    row = list(z) + list(x) + list(P.ravel()) + list(kf.statePost.ravel()) + list(kf.errorCovPost.ravel())
    print(" ".join("%.10g" % v for v in row))
