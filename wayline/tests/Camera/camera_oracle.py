#!/usr/bin/python3
"""Independent values for the camera checks, computed with numpy from the
camera's own definitions (not from its code). Prints one line per value
group: a name followed by numbers."""
import math
import numpy as np

f32 = np.float32


def zoom_table():
    out = []
    for k in range(24):
        a = f32(192000000.0) / f32(2 ** k)
        b = f32(192000000.0) / f32(2 ** (k + 1))
        s = max((20 - k) >> 1, 3)
        out.append(a)
        for i in range(1, s):
            out.append(f32(a + (f32(i) / f32(s)) * (b - a)))
    out.append(f32(192000000.0) / f32(2 ** 24))
    return out


def axis_angle(axis, angle):
    h = angle / 2
    return np.array([axis[0] * math.sin(h), axis[1] * math.sin(h), axis[2] * math.sin(h), math.cos(h)])


def qmul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return np.array([aw * bx + ax * bw + ay * bz - az * by, aw * by + ay * bw + az * bx - ax * bz,
                     aw * bz + az * bw + ax * by - ay * bx, aw * bw - ax * bx - ay * by - az * bz])


def rotate(q, v):
    # q v q*, the image of v.
    p = np.array([v[0], v[1], v[2], 0.0])
    c = np.array([-q[0], -q[1], -q[2], q[3]])
    return qmul(qmul(q, p), c)[:3]


def camera_rows(tilt_deg, heading_deg):
    q = qmul(axis_angle((0, 1, 0), math.radians(heading_deg)), axis_angle((1, 0, 0), math.radians(tilt_deg)))
    rows = [rotate(q, e) for e in ((1, 0, 0), (0, 1, 0), (0, 0, 1))]
    return q, [np.where(np.abs(r) < 1e-5, 0.0, r) for r in rows]


def nlerp(t, a, b):
    if np.dot(a, b) < 0:
        a = -a
    r = (1 - t) * a + t * b
    n = np.linalg.norm(r)
    return r / n if n else r


def euler(q):
    x, y, z, w = q
    test = x * y + z * w
    if test > 0.499:
        a = [0, math.degrees(2 * math.atan2(x, w)), 90]
    elif test < -0.499:
        a = [0, math.degrees(-2 * math.atan2(x, w)), -90]
    else:
        a = [math.degrees(math.atan2(2 * (x * w - y * z), 1 - 2 * x * x - 2 * z * z)),
             math.degrees(math.atan2(2 * (y * w - x * z), 1 - 2 * y * y - 2 * z * z)),
             math.degrees(math.asin(2 * test))]
    return [0.0 if abs(v) < 1e-5 else (v + 360 if v < 0 else v) for v in a]


def lon_scale(lat, height):
    c = max(math.cos(math.radians(lat)), 0.34)
    v = 0.8 if height > 1e6 else (c + (height - 5e5) * (0.8 - c) / 5e5 if height > 5e5 else c)
    n = math.trunc(v * 100)
    return (n + 1) * 0.01 if abs((n + 1) * 0.01 - v) < abs(v - n * 0.01) else n * 0.01


def clip_planes(rows, tans, height):
    right, up, fw = rows
    tu, td, tl, tr = tans
    ys = [fw[1] + up[1] * tu + right[1] * tl, fw[1] + up[1] * tu - right[1] * tr,
          fw[1] - up[1] * td - right[1] * tr, fw[1] - up[1] * td + right[1] * tl]
    factor = 0
    for y in ys:
        if y >= -0.001 or not 0 <= -1 / y <= 6:
            factor = 6
            break
        factor = max(factor, -1 / y)
    h = abs(height) * 1.1
    far = min(max(factor * h, h), 1e9)
    near = far * 0.01
    if far < 1200:
        near, far = max(2.4, far * 0.01), 1200
    if height * 32 < 160:
        near, far = 0.5, 800
    return near, far


def frustum_matrix(l, r, b, t, n, f):
    return [2 * n / (r - l), 0, (r + l) / (r - l), 0,
            0, 2 * n / (t - b), (t + b) / (t - b), 0,
            0, 0, -(f + n) / (f - n), -2 * f * n / (f - n),
            0, 0, -1, 0]


ANGLES = (22.5, 22.5, 17.0, 17.0)  # up, down, left, right
POSES = [  # eye x, height, z (map units), tilt, heading (degrees)
    (1000000, 1000, 0, 90, 0),
    (1000000, 5000, 100000, 60, 0),
    (-2000000, 20000, 300000, 30, 45),
    (500000, 2000, 6000000, 90, 0),
    (0, 800, 200000, 45, 300),
]


def pose_values(pose):
    x, h, z, tilt, heading = pose
    q, rows = camera_rows(tilt, heading)
    tans = [math.tan(math.radians(a)) for a in ANGLES]
    tu, td, tl, tr = tans
    near, far = clip_planes(rows, tans, h)
    right, up, fw = [np.array(r, dtype=float) for r in rows]
    eye = np.array([x, h, z], dtype=float)
    # Longitude scale: latitude under the screen centre when tilted 10 degrees or more.
    lat = z
    if tilt >= 10:
        d = fw + up * 0.0 + right * 0.0
        t = -h / d[1]
        lat = z + d[2] * t
    s = lon_scale(lat * 1e-5, h)
    # Footprint: side edges of the frustum with the ground, x offsets / s.
    dirs = {
        'tr': fw + up * tu + right * tr, 'tl': fw + up * tu - right * tl,
        'br': fw - up * td + right * tr, 'bl': fw - up * td - right * tl,
    }
    corners = {}
    for name, d in dirs.items():
        for k, dist in (('n', near), ('f', far)):
            c = eye + d * dist
            c[0] = eye[0] + (c[0] - eye[0]) / s
            corners[k + name] = c
    order = {0: 'ntr', 1: 'ntl', 2: 'nbr', 3: 'nbl', 4: 'ftr', 5: 'ftl', 6: 'fbr', 7: 'fbl'}
    pts = []
    for a, b in ((2, 6), (4, 6), (4, 0), (1, 5), (5, 7), (3, 7)):
        p, q2 = corners[order[a]], corners[order[b]]
        den = q2[1] - p[1]
        if abs(den) < 1e-9:
            continue
        t = -p[1] / den
        if 0 <= t <= 1:
            hit = p + (q2 - p) * t
            pts += [hit[0], hit[2]]
    # A screen ray: the pixel (120, 500) of a 480 x 640 screen.
    u = (tl + tr) * 120 / 480 - tl
    v = tu - (tu + td) * 500 / 640
    d = right * u + up * v + fw
    t = -h / d[1]
    ray = [x + d[0] * t / s, z + d[2] * t]
    proj = frustum_matrix(-near * tr, near * tl, -near * td, near * tu, near, far)
    return q, rows, s, near, far, pts, ray, proj


def main():
    print('zoom', ' '.join(repr(float(v)) for v in zoom_table()))
    for i, pose in enumerate(POSES):
        q, rows, s, near, far, pts, ray, proj = pose_values(pose)
        print('pose%d' % i, ' '.join(repr(float(v)) for v in pose))
        print('rows%d' % i, ' '.join(repr(float(v)) for r in rows for v in r))
        print('euler%d' % i, ' '.join(repr(float(v)) for v in euler(q)))
        print('clip%d' % i, repr(s), repr(near), repr(far))
        print('foot%d' % i, ' '.join(repr(float(v)) for v in pts))
        print('ray%d' % i, ' '.join(repr(float(v)) for v in ray))
        print('proj%d' % i, ' '.join(repr(float(v)) for v in proj))
    a = axis_angle((0, 1, 0), 0.3)
    b = qmul(axis_angle((0, 1, 0), 2.0), axis_angle((1, 0, 0), 0.7))
    for t in (0.0, 0.25, 0.5, 1.0):
        print('nlerp%g' % t, ' '.join(repr(float(v)) for v in nlerp(t, a, b)))
    print('nlerp_ends', ' '.join(repr(float(v)) for v in list(a) + list(b)))


if __name__ == '__main__':
    main()
