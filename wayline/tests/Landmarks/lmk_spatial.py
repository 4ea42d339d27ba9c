#!/usr/bin/python3
"""Independent reader of a landmark store's spatial index table, written from
its node layout only.

  lmk_spatial.py FILE   one line "id x y" per record (sorted by id), then
                        "nodes N records R"; exit 1 with "FAULT ..." lines

The store file is a record database whose header carries the store block
("QUIBLO.LMK", ...) after the table count; the table "LmkSpaceIdx.tbl" holds
a 44-byte header (world rectangle, depth, root, node count, record count,
three free-list heads), inner nodes of 40 bytes (first record block, nine
child offsets), leaves of 4 bytes (depth 1) and 16-byte record blocks (next
block, id, x, y).
"""
import struct
import sys


def main(path):
    data = open(path, "rb").read()
    u32 = lambda o: struct.unpack_from("<I", data, o)[0]
    i32 = lambda o: struct.unpack_from("<i", data, o)[0]
    faults = []
    if data[:5] != b"ASDB1" or data[9:19] != b"QUIBLO.LMK":
        print("FAULT not a landmark store")
        return 1
    count = u32(5)
    p = 27
    for _ in range(2):
        p += 4 + 2 * u32(p)
    off = p + 8
    d = None
    for i in range(count):
        if i:
            off = i32(off + 32)
        name = data[off:off + 32].decode("utf-16-le").split("\0")[0]
        if name == "LmkSpaceIdx.tbl":
            d = off + 36
    if d is None:
        print("FAULT no spatial index")
        return 1
    left, top, right, bottom, depth, root, nodes, records, fi, fl, fb = struct.unpack_from("<4i I i 2I 3i", data, d)
    if not (left < right and top < bottom and 2 <= depth <= 16):
        faults.append("header %r" % ((left, top, right, bottom, depth),))
    found = []
    seen = set()

    def inside(o, n):
        return d + 44 <= o and o + n <= len(data)

    def visit(o, dep, rect):
        if o in seen or not inside(o, 40 if dep > 1 else 4):
            faults.append("node at %d" % o)
            return
        seen.add(o)
        b = i32(o)
        chain = 0
        while b:
            if not inside(b, 16) or chain > records:
                faults.append("record block at %d" % b)
                break
            nxt, rid, x, y = struct.unpack_from("<iIii", data, b)
            if not (rect[0] <= x <= rect[2] and rect[1] <= y <= rect[3]):
                faults.append("record %d (%d, %d) outside its node" % (rid, x, y))
            found.append((rid, x, y))
            chain += 1
            b = nxt
        if dep == 1:
            return
        w, h = abs(rect[2] - rect[0]) // 3, abs(rect[3] - rect[1]) // 3
        mx, my = int(w * 0.05), int(h * 0.05)
        cols, rows = [(rect[0], rect[0] + w + mx)], [(rect[1], rect[1] + h + my)]
        for _ in range(2):
            cols.append((cols[-1][1] - 2 * mx, min(cols[-1][1] + w, rect[2])))
            rows.append((rows[-1][1] - 2 * my, min(rows[-1][1] + h, rect[3])))
        for k in range(9):
            c = i32(o + 4 + 4 * k)
            if c:
                r, q = divmod(k, 3)
                visit(c, dep - 1, (cols[q][0], rows[r][0], cols[q][1], rows[r][1]))

    visit(root, depth, (left, top, right, bottom))
    for head, size in ((fi, 40), (fl, 4), (fb, 16)):
        walked = set()
        while head:
            if head in walked or not inside(head, size) or head in seen:
                faults.append("free list at %d" % head)
                break
            walked.add(head)
            head = i32(head)
    if len(seen) != nodes:
        faults.append("header node count %d, tree holds %d" % (nodes, len(seen)))
    if len(found) != records:
        faults.append("header record count %d, tree holds %d" % (records, len(found)))
    for rid, x, y in sorted(found):
        print("%d %d %d" % (rid, x, y))
    print("nodes %d records %d" % (len(seen), len(found)))
    for f in faults:
        print("FAULT " + f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
