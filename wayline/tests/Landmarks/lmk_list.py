#!/usr/bin/env python3
"""Independent reader of the binary landmark list file: lmk_list.py FILE

Little-endian: int32 count, then per record int32 id, int32 store id,
11 float64 (latitude, longitude, altitude, horizontal and vertical
accuracy, the area's north-west and south-east corners: latitude,
longitude, altitude each), uint32 icon id, 19 address strings, name,
description, additional text (each a uint16 byte count and UTF-16LE
units), int64 time stamp, int32 contact count with int8 kind, value and
label strings each, int32 text count with the texts. Prints one line per
record:
  id store lat lon icon time|name|description|additional|fields|kind:label=value;...|text;...
and "ERROR ..." when the file does not end after the last record.
"""
import struct
import sys


def main():
    data = open(sys.argv[1], "rb").read()
    pos = 0

    def take(fmt):
        nonlocal pos
        v = struct.unpack_from("<" + fmt, data, pos)
        pos += struct.calcsize("<" + fmt)
        return v

    def text():
        nonlocal pos
        (n,) = take("H")
        s = data[pos:pos + n].decode("utf-16-le")
        pos += n
        return s

    (count,) = take("i")
    for _ in range(max(count, 0)):
        rid, store = take("ii")
        d = take("11d")
        (icon,) = take("I")
        fields = [text() for _ in range(19)]
        name, desc, extra = text(), text(), text()
        (time,) = take("q")
        (nc,) = take("i")
        contacts = []
        for _ in range(nc):
            (kind,) = take("b")
            value, label = text(), text()
            contacts.append("%d:%s=%s" % (kind, label, value))
        (nt,) = take("i")
        texts = [text() for _ in range(nt)]
        print("%d %d %.7f %.7f %d %d|%s|%s|%s|%s|%s|%s" % (
            rid, store, d[0], d[1], icon, time, name, desc, extra,
            ",".join("%d=%s" % (i, f) for i, f in enumerate(fields) if f), ";".join(contacts), ";".join(texts)))
    if pos != len(data):
        print("ERROR %d bytes after the last record" % (len(data) - pos))


if __name__ == "__main__":
    main()
