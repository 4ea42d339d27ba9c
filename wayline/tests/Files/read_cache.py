#!/usr/bin/python3
"""Reads a streams-cache file independently of the engine and prints it.

usage: read_cache.py FILE
Prints "header INDEX_OFFSET", then (when there is an index)
"index CHUNK_SIZE CHUNK_COUNT FREE_HEAD ENTRY_COUNT", one line per entry
"entry ID SIZE FIRST LAST TIMESTAMP CREATED HEXBYTES" (the bytes read by
following the entry's chain through the chunk table) and
"rest HEXBYTES" for the owner's data behind the entries.
"""
import struct
import sys

ENTRY = struct.Struct("<IIHHqq")  # 28 bytes


def main(path):
    data = open(path, "rb").read()
    magic, version, index = struct.unpack_from("<III", data, 0)
    assert magic == 0x53545243, hex(magic)
    assert version == 0x00010000, hex(version)
    print("header", index)
    if index == 0:
        return
    at = index
    imagic, chunk_size, count = struct.unpack_from("<IIH", data, at)
    assert imagic == 0x53545249, hex(imagic)
    at += 10
    table = struct.unpack_from("<%dH" % count, data, at)
    at += 2 * count
    free_head, entries = struct.unpack_from("<HI", data, at)
    at += 6
    print("index", chunk_size, count, free_head, entries)
    for _ in range(entries):
        sid, size, first, last, stamp, created = ENTRY.unpack_from(data, at)
        at += ENTRY.size
        out = b""
        chunk = first
        while len(out) < size:
            start = 12 + chunk * chunk_size
            out += data[start:start + min(chunk_size, size - len(out))]
            if len(out) < size:
                chunk = table[chunk]
        assert chunk == last, (chunk, last)
        assert table[last] == 0xFFFF
        print("entry", sid, size, first, last, stamp, created, out.hex())
    print("rest", data[at:].hex())


if __name__ == "__main__":
    main(sys.argv[1])
