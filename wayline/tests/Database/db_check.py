#!/usr/bin/python3
"""Independent reader of record database files, written from the layout only.

  db_check.py check   [options] FILE   structure checks; exit 1 with the faults
  db_check.py content [options] FILE   "table key body-hex" per record, key order
  db_check.py dump    [options] FILE   header, directory, table headers, one
                                       line per node (for reading torn files)

Options:
  --base B                 offset of the database in the file (default 0)
  --layout NAME=ORDER,BODY[,v0][,signed]
                           how a table is laid out: ORDER 7, 13 or 15; BODY
                           len16 (16-bit length then bytes), rawN (N bytes) or
                           value (no record bodies); v0 for untagged headers;
                           signed for int32 keys; BODY none lists the keys
                           only (records that are not length-prefixed); BODY
                           other leaves a table of another kind unread (its
                           entry is still checked). Tables without a layout
                           are order 7, len16.
  --ext lmk                the database header carries a landmark store's
                           block after the table count ("QUIBLO.LMK", format,
                           name, visibility, owner, id): read and checked
"""
import struct
import sys

MAX_DEPTH = 32
HEADER_EXT = None


def lmk_header_size(r, at):
    """Bytes of a landmark store's header block at at."""
    if bytes(r.data[at:at + 10]) != b"QUIBLO.LMK":
        raise Fault("store block at %d is %r, not QUIBLO.LMK" % (at, bytes(r.data[at:at + 10])))
    if r.i32(at + 10) != 4:
        raise Fault("store format %d, not 4" % r.i32(at + 10))
    p = at + 18
    for what in ("name", "visibility"):
        n = r.u32(p)
        if n > 1024:
            raise Fault("store %s of %d units" % (what, n))
        r.need(p + 4, 2 * n)
        p += 4 + 2 * n
    r.need(p, 8)
    return p + 8 - at


class Fault(Exception):
    pass


class Reader:
    def __init__(self, data, base):
        self.data = data
        self.base = base
        self.faults = []

    def u8(self, off):
        self.need(off, 1)
        return self.data[off]

    def u16(self, off):
        self.need(off, 2)
        return struct.unpack_from("<H", self.data, off)[0]

    def u32(self, off):
        self.need(off, 4)
        return struct.unpack_from("<I", self.data, off)[0]

    def i32(self, off):
        self.need(off, 4)
        return struct.unpack_from("<i", self.data, off)[0]

    def need(self, off, n):
        if off < 0 or off + n > len(self.data):
            raise Fault("read of %d bytes at %d outside the file (%d bytes)" % (n, off, len(self.data)))

    def inside(self, off, n, what):
        if off < self.base + 9 or off + n > len(self.data):
            raise Fault("%s at %d (+%d) outside the file" % (what, off, n))


def parse_layouts(args):
    layouts = {}
    base = 0
    rest = []
    global HEADER_EXT
    i = 0
    while i < len(args):
        a = args[i]
        if a == "--base":
            base = int(args[i + 1])
            i += 2
            continue
        if a == "--ext":
            HEADER_EXT = args[i + 1]
            i += 2
            continue
        if a == "--layout":
            name, _, desc = args[i + 1].partition("=")
            parts = desc.split(",")
            layout = {"order": int(parts[0]), "body": parts[1] if len(parts) > 1 else "len16",
                    "v0": "v0" in parts[2:], "signed": "signed" in parts[2:]}
            layouts[name] = layout
            i += 2
            continue
        rest.append(a)
        i += 1
    return base, layouts, rest


def read_directory(r):
    b = r.base
    if r.data[b:b + 5] != b"ASDB1":
        raise Fault("magic at %d is %r, not ASDB1" % (b, bytes(r.data[b:b + 5])))
    count = r.u32(b + 5)
    ext = lmk_header_size(r, b + 9) if HEADER_EXT == "lmk" else 0
    if count > (len(r.data) - b - 9 - ext) // 36:
        raise Fault("table count %d does not fit the file" % count)
    entries = []
    seen = set()
    off = b + 9 + ext
    for i in range(count):
        if i > 0:
            link = r.i32(entries[-1][1] + 32)
            off = b + link
        r.inside(off, 36, "table entry %d" % i)
        if off in seen:
            raise Fault("directory link back to entry at %d" % off)
        seen.add(off)
        raw = r.data[off:off + 32]
        units = struct.unpack("<16H", raw)
        name = ""
        for u in units:
            if u == 0:
                break
            name += chr(u)
        entries.append((name, off))
    return count, entries


def read_header(r, d, layout):
    h = {"offset": d}
    p = d
    if layout["v0"]:
        h["version"] = 0
    else:
        tag = bytes(r.data[p:p + 6])
        if tag == b"ASBT2\0":
            h["version"] = 2
        elif tag == b"ASBT1\0":
            h["version"] = 1
        else:
            raise Fault("table header at %d has tag %r" % (d, tag))
        p += 6
    h["root"] = r.i32(p)
    flags = r.u32(p + 4)
    p += 8
    h["flags"] = flags
    h["cluster"] = 0
    h["first_free_cluster"] = -1
    if h["version"] >= 1:
        h["cluster"] = r.u32(p)
        p += 4
        if h["cluster"]:
            h["first_free_cluster"] = r.i32(p)
            p += 4
    if h["version"] == 2:
        h["chunk"], h["next_prealloc"], h["prealloc_left"] = struct.unpack_from("<IiI", r.data, p)
        p += 12
    h["keys"], h["records"], h["free_node"], h["free_record"] = struct.unpack_from("<IIii", r.data, p)
    p += 16
    h["size"] = p - d
    return h


def cluster_bytes(r, h, first_data, skip, n):
    """n bytes of the record chain whose first data byte is first_data."""
    c = h["cluster"]
    out = b""
    link_at = first_data - 4
    pos = skip
    steps = 0
    while len(out) < n:
        steps += 1
        if steps > len(r.data) // (c + 4) + 1:
            raise Fault("cluster chain at %d loops" % (first_data - 4))
        r.inside(link_at, 4 + c, "cluster")
        data = r.data[link_at + 4:link_at + 4 + c]
        take = data[pos:pos + (n - len(out))]
        out += take
        pos = 0
        if len(out) < n:
            link_at = r.i32(link_at)
            if link_at == -1:
                raise Fault("cluster chain at %d ends early" % (first_data - 4))
    return out


def record_body(r, h, layout, off):
    link = 0 if h["flags"] & 1 else 4
    body = layout["body"]
    if body == "value":
        return struct.pack("<I", off)
    if body == "none":
        return b""
    if h["cluster"]:
        def take(skip, n):
            return cluster_bytes(r, h, off, skip, n)
    else:
        def take(skip, n):
            r.inside(off + skip, n, "record")
            return bytes(r.data[off + skip:off + skip + n])
    if body == "len16":
        n = struct.unpack("<H", take(link, 2))[0]
        return take(link + 2, n)
    if body.startswith("raw"):
        return take(link, int(body[3:]))
    raise Fault("unknown body kind %s" % body)


def walk_table(r, name, d, layout, faults, out_nodes=None, out_records=None):
    n_order = layout["order"]
    t = (n_order + 1) // 2
    slot = 2 + 8 * n_order + 4 * (n_order + 1)
    h = read_header(r, d, layout)
    unique = bool(h["flags"] & 1)
    no_body = bool(h["flags"] & 2)
    key_fmt = "<i" if layout["signed"] else "<I"
    seen_nodes = set()
    leaf_depths = set()
    keys = []
    records = [0]
    chain_cells = set()

    def visit(off, depth, lo, hi):
        if depth > MAX_DEPTH:
            raise Fault("%s: tree deeper than %d" % (name, MAX_DEPTH))
        r.inside(off, slot, "%s node" % name)
        if off in seen_nodes:
            raise Fault("%s: node %d reached twice" % (name, off))
        seen_nodes.add(off)
        word = r.u16(off)
        n = word & 0xFF
        leaf = bool(word & 0x100)
        if word & 0xFE00:
            faults.append("%s: node %d has stray bits %#x" % (name, off, word))
        if n > n_order:
            raise Fault("%s: node %d holds %d keys (order %d)" % (name, off, n, n_order))
        if depth > 0 and not (t - 1 <= n <= n_order):
            faults.append("%s: non-root node %d holds %d keys (allowed %d..%d)" % (name, off, n, t - 1, n_order))
        node_keys = []
        for i in range(n):
            k = struct.unpack_from(key_fmt, r.data, off + 2 + 8 * i)[0]
            ref = r.u32(off + 6 + 8 * i)
            node_keys.append((k, ref))
        children = []
        if not leaf:
            for i in range(n + 1):
                children.append(r.i32(off + 2 + 8 * n + 4 * i))
        if out_nodes is not None:
            out_nodes.append("%s%s node @%d n=%d %s keys=%s%s" % (
                name + ": ", "  " * depth, off, n, "leaf" if leaf else "inner",
                [k for k, _ in node_keys], "" if leaf else " children=%s" % children))
        for i in range(n):
            k = node_keys[i][0]
            if (lo is not None and not lo < k) or (hi is not None and not k < hi):
                raise Fault("%s: key %d in node %d outside its range (%s, %s)" % (name, k, off, lo, hi))
            if i > 0 and not node_keys[i - 1][0] < k:
                raise Fault("%s: keys of node %d do not ascend" % (name, off))
        if leaf:
            leaf_depths.add(depth)
        for i in range(n + (0 if leaf else 1)):
            if not leaf:
                clo = node_keys[i - 1][0] if i > 0 else lo
                chi = node_keys[i][0] if i < n else hi
                visit(children[i], depth + 1, clo, chi)
            if i < n:
                k, ref = node_keys[i]
                keys.append(k)
                offs = []
                if no_body or unique:
                    offs = [ref]
                else:
                    cur = ref & 0x7FFFFFFF
                    offs.append(cur)
                    last = bool(ref & 0x80000000)
                    while not last:
                        if len(offs) > h["records"]:
                            raise Fault("%s: record chain of key %d longer than the record count" % (name, k))
                        if cur in chain_cells:
                            raise Fault("%s: record chain of key %d loops" % (name, k))
                        chain_cells.add(cur)
                        r.inside(cur, 4, "%s record link" % name)
                        link = r.u32(cur)
                        cur = link & 0x7FFFFFFF
                        last = bool(link & 0x80000000)
                        offs.append(cur)
                for o in offs:
                    records[0] += 1
                    body = b"" if no_body and layout["body"] != "value" else record_body(r, h, layout, o)
                    if out_records is not None:
                        out_records.append("%s %d %s" % (name, k, body.hex()))

    visit(h["root"], 0, None, None)
    if len(leaf_depths) > 1:
        faults.append("%s: leaves at depths %s" % (name, sorted(leaf_depths)))
    if len(keys) != h["keys"]:
        faults.append("%s: header key count %d, tree holds %d" % (name, h["keys"], len(keys)))
    if records[0] != h["records"]:
        faults.append("%s: header record count %d, tree holds %d" % (name, h["records"], records[0]))
    # Free lists: inside the file, acyclic, never a live node.
    for what, head, size in (("free node", h["free_node"], slot), ("free record", h["free_record"], 4)):
        cur = head
        seen = set()
        while cur:
            r.inside(cur, size, "%s: %s slot" % (name, what))
            if cur in seen:
                raise Fault("%s: %s list loops at %d" % (name, what, cur))
            if what == "free node" and cur in seen_nodes:
                raise Fault("%s: free node %d is in the tree" % (name, cur))
            seen.add(cur)
            cur = r.i32(cur)
    return h, len(seen_nodes)


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    mode = argv[0]
    base, layouts, rest = parse_layouts(argv[1:])
    path = rest[-1]
    with open(path, "rb") as f:
        data = f.read()
    r = Reader(data, base)
    faults = []
    default = {"order": 7, "body": "len16", "v0": False, "signed": False}
    lines = []
    try:
        count, entries = read_directory(r)
        if mode == "dump":
            lines.append("file %s: %d bytes, base %d, %d tables" % (path, len(data), base, count))
        for name, off in entries:
            layout = layouts.get(name, default)
            if layout["body"] == "other":
                continue
            if mode == "dump":
                lines.append("entry %r at %d" % (name, off))
                try:
                    h = read_header(r, off + 36, layout)
                    lines.append("%s: header %s" % (name, h))
                    nodes = []
                    walk_table(r, name, off + 36, layout, faults, out_nodes=nodes)
                    lines.extend(nodes)
                except Fault as e:
                    lines.append("%s: FAULT %s" % (name, e))
            elif mode == "content":
                recs = []
                walk_table(r, name, off + 36, layout, faults, out_records=recs)
                lines.extend(recs)
            else:
                walk_table(r, name, off + 36, layout, faults)
    except Fault as e:
        faults.append(str(e))
    except struct.error as e:
        faults.append("short read: %s" % e)
    for line in lines:
        print(line)
    if mode == "dump":
        for f in faults:
            print("FAULT " + f)
        return 0
    if faults:
        for f in faults:
            print("FAULT " + f)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
