# first weights of the library's random initialisation: a 16-bit shift register with taps 0x8013,
# 16 shifts per weight, weight = (state - 32768) / 32768. args: seed count
import sys

seed, count = int(sys.argv[1]), int(sys.argv[2])
out = []
for _ in range(count):
    x = (seed & 0xFFFF) or 1
    for _ in range(16):
        p = bin(x & 0x8013).count("1") & 1
        x = (x >> 1) | (p << 15)
    seed = x
    out.append((x - 32768) / 32768.0)
print(" ".join("%.9g" % v for v in out))
