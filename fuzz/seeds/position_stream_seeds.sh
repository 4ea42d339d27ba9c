#!/bin/sh
# Seeds of fuzz_position_streams: a new stream (the header alone), three
# records with satellites, and the same in the microsecond form (version 1).
# The seed folder is the last argument.
set -e
out="$1"
python3 - "$out" <<'PY'
import struct, sys
out = sys.argv[1]
def record(i, version):
    t = 1356998400000 + i * 1000
    if version == 1:
        t *= 1000
    r = struct.pack('<BiiiiiiBBiqBB', 1, 15000000 + i * 2000, 425000000 + i * 1000, 1234567, 5000,
                    0x7FFFFFFF, 90000, 3, 0, 10000, t, 5, 2)
    r += struct.pack('<II', 1 | 300 << 1 | 60 << 10 | 40 << 17 | 7 << 24, 200 << 1 | 10 << 10 | 12 << 24)
    return r + bytes(89 - len(r))
for name, version, n in (('new.asps', 2, 0), ('three.asps', 2, 3), ('micro.asps', 1, 3)):
    with open(out + '/' + name, 'wb') as f:
        f.write(b'ASPS' + struct.pack('<iiI', version, 89, 1000))
        for i in range(n):
            f.write(record(i, version))
PY
