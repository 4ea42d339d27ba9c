#!/usr/bin/python3
"""Writes speech resource files (abbreviation ".ast" and phonetic ".pst")
from a JSON description, for the tests:

{"kind": "ast"|"pst", "compressed": 0|1, "alphabet": 2, "magic": "...",
 "major": 1, "minor": 5, "flag": n (overrides compressed in the header),
 "tables": [{"names": [...], "records": [[a, b] or [a, b, "#"]],
             "end_mark": bool, "ff_middle": bool, "cut": n (drop n
             inflated bytes), "stream_cut": n (drop the last n bytes of the
             compressed stream, whose data ends in a flushed block before
             its closing block), "count": n (record count written),
             "size": n}],
 "extra_entries": [{"name": ..., "offset": n, "size": n}],
 "raw_name": hex (12 bytes of the first entry name)}
"""
import json
import struct
import sys
import zlib


def table_bytes(kind, table, compressed):
    country = table["names"][0].upper().startswith("COUNTRY-")
    out = bytearray()
    for rec in table["records"]:
        strings = [s.encode("utf-8") for s in rec[:2]]
        for s in strings:
            if compressed:
                out += s + b"\0"
            else:
                out += struct.pack("<I", len(s)) + s
        if kind == "ast" and not country:
            out += rec[2].encode("ascii")
    if compressed:
        if table.get("ff_middle"):
            half = len(out) // 2
            out[half:half] = b"\xff"
        if table.get("cut"):
            out = out[: -table["cut"]]
        if table.get("end_mark"):
            out += b"\xff"
        c = zlib.compressobj(9, zlib.DEFLATED, -15)
        if table.get("stream_cut"):
            packed = c.compress(bytes(out)) + c.flush(zlib.Z_SYNC_FLUSH) + c.flush()
            return packed[: -table["stream_cut"]], None
        return c.compress(bytes(out)) + c.flush(), None
    return bytes(out), len(table["records"])


def main():
    desc = json.load(open(sys.argv[1]))
    kind = desc["kind"]
    compressed = desc.get("compressed", 0)
    tables = desc["tables"]
    entries = []
    blobs = []
    for t in tables:
        data, count = table_bytes(kind, t, compressed)
        blobs.append(data)
    names = [(n, i) for i, t in enumerate(tables) for n in t["names"]]
    n_entries = len(names) + len(desc.get("extra_entries", []))
    header_size = (10 if kind == "pst" else 9) + 20 * n_entries
    offsets = []
    pos = header_size
    for b in blobs:
        offsets.append(pos)
        pos += len(b)
    for name, i in names:
        t = tables[i]
        size = len(blobs[i]) if compressed else t.get("count", len(t["records"]))
        size = t.get("size", size)
        entries.append((name.encode("ascii"), offsets[i], size))
    for e in desc.get("extra_entries", []):
        entries.append((e["name"].encode("ascii"), e["offset"], e["size"]))
    out = bytearray()
    out += desc.get("magic", "$PST" if kind == "pst" else "$ABR").encode("ascii")
    out += bytes([desc.get("major", 1), desc.get("minor", 5), desc.get("flag", compressed)])
    if kind == "pst":
        out += bytes([desc.get("alphabet", 2)])
    out += bytes([n_entries, len(tables)])
    for k, (name, off, size) in enumerate(entries):
        raw = name[:12].ljust(12, b"\0")
        if k == 0 and "raw_name" in desc:
            raw = bytes.fromhex(desc["raw_name"])
        out += raw + struct.pack("<II", off, size)
    for b in blobs:
        out += b
    if "truncate" in desc:
        out = out[: desc["truncate"]]
    open(sys.argv[2], "wb").write(out)


if __name__ == "__main__":
    main()
