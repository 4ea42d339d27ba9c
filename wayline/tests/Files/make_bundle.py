#!/usr/bin/python3
"""Writes a file bundle, independently of the engine's reader.

usage: make_bundle.py OUT [--count N] [--magic XY] [--truncate BYTES]
                          NAME=DATAFILE ...

Sections are sorted by the 32-bit name hash (h = h * 31 + c over the name's
bytes taken as signed) and laid out one after the other from offset
78 + 12 * N: uint32 name length, name, data. --count overrides the stored
section count, --magic the two magic bytes, --truncate cuts the file.
"""
import struct
import sys


def name_hash(name: bytes) -> int:
    h = 0
    for b in name:
        c = b - 256 if b >= 128 else b
        h = (h * 31 + c) & 0xFFFFFFFF
    return h


def main(argv):
    out = argv[1]
    count = None
    magic = b"BD"
    truncate = None
    sections = []
    i = 2
    while i < len(argv):
        a = argv[i]
        if a == "--count":
            count = int(argv[i + 1]); i += 2; continue
        if a == "--magic":
            magic = argv[i + 1].encode(); i += 2; continue
        if a == "--truncate":
            truncate = int(argv[i + 1]); i += 2; continue
        name, path = a.split("=", 1)
        with open(path, "rb") as f:
            sections.append((name.encode("utf-8"), f.read()))
        i += 1
    sections.sort(key=lambda s: name_hash(s[0]))
    n = len(sections)
    offset = 78 + 12 * n
    toc = b""
    body = b""
    for name, data in sections:
        toc += struct.pack("<IQ", name_hash(name), offset + len(body))
        body += struct.pack("<I", len(name)) + name + data
    end = offset + len(body)
    head = bytes(range(64)) + magic + struct.pack("<HHQ", n if count is None else count, 0, end)
    blob = head + toc + body
    if truncate is not None:
        blob = blob[:truncate]
    with open(out, "wb") as f:
        f.write(blob)
    for name, _ in sections:
        print(name.decode("utf-8"), name_hash(name))


if __name__ == "__main__":
    main(sys.argv)
