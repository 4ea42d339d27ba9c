#!/usr/bin/env python3
"""Independent reader of landmark exchange documents as this engine writes
them: lmx_check.py NAMESPACE FILE...

Each file is parsed with xml.etree.ElementTree and checked: UTF-16 with
its byte-order mark, every line ending in CR LF, the root lmx in NAMESPACE
with exactly one landmark or one landmarkCollection, the children of every
element in the order the format fixes (any of them may be missing), no
attributes but the root's, numbers that parse. Prints one line per problem
("ERROR ..."), then one line per landmark:
  name|description|latitude|longitude|timeStamp|category,category|field=value,...
"""
import sys
import xml.etree.ElementTree as ET

ORDER = {
    "landmark": ["name", "description", "coordinates", "category", "coverageRadius", "addressInfo", "mediaLink"],
    "coordinates": ["latitude", "longitude", "altitude", "horizontalAccuracy", "verticalAccuracy", "timeStamp"],
    "category": ["name"],
    "addressInfo": ["country", "countryCode", "state", "county", "city", "district", "postalCode", "crossing1",
                    "crossing2", "street", "buildingName", "buildingZone", "buildingFloor", "buildingRoom",
                    "extension", "phoneNumber"],
    "mediaLink": ["url"],
}
NUMBERS = {"latitude", "longitude", "altitude", "horizontalAccuracy", "verticalAccuracy", "coverageRadius"}
REPEATED = {"category"}


def check(path, ns):
    problems, out = [], []
    raw = open(path, "rb").read()
    if not raw.startswith(b"\xff\xfe"):
        problems.append("no UTF-16LE byte-order mark")
    text = raw.decode("utf-16", errors="replace")
    if not text.endswith("\r\n"):
        problems.append("the last line does not end in CR LF")
    for i, line in enumerate(text.split("\n")[:-1]):
        if not line.endswith("\r"):
            problems.append("line %d does not end in CR LF" % (i + 1))
            break
    try:
        root = ET.fromstring(raw)
    except ET.ParseError as e:
        return ["ERROR %s: %s" % (path, e)]
    q = "{%s}" % ns

    def local(e):
        if not e.tag.startswith(q):
            problems.append("element %s outside the namespace" % e.tag)
            return e.tag
        return e.tag[len(q):]

    def walk(e, name):
        if e.attrib and e is not root:
            problems.append("attributes on %s" % name)
        kids = [local(k) for k in e]
        if name in ORDER:
            allowed = ORDER[name]
            last = -1
            for k in kids:
                if k not in allowed:
                    problems.append("%s under %s" % (k, name))
                    continue
                at = allowed.index(k)
                if at < last or (at == last and k not in REPEATED):
                    problems.append("%s out of order under %s" % (k, name))
                last = at
        if name in NUMBERS:
            try:
                float(e.text)
            except (TypeError, ValueError):
                problems.append("%s is not a number: %r" % (name, e.text))
        for k in e:
            walk(k, local(k))

    if local(root) != "lmx":
        problems.append("root %s" % root.tag)
    kids = list(root)
    if len(kids) != 1 or local(kids[0]) not in ("landmark", "landmarkCollection"):
        problems.append("the root holds %s" % [k.tag for k in kids])
    walk(root, "lmx")
    landmarks = root.findall(q + "landmark") + root.findall(q + "landmarkCollection/" + q + "landmark")
    for lm in landmarks:
        def t(p):
            e = lm.find("/".join(q + x for x in p.split("/")))
            return e.text.strip() if e is not None and e.text else ""
        cats = [c.text.strip() for c in lm.findall(q + "category/" + q + "name")]
        fields = []
        a = lm.find(q + "addressInfo")
        if a is not None:
            fields = ["%s=%s" % (local(k), (k.text or "").strip()) for k in a]
        url = lm.find(q + "mediaLink/" + q + "url")
        if url is not None:
            fields.append("url=" + url.text.strip())
        out.append("|".join([t("name"), t("description"), t("coordinates/latitude"), t("coordinates/longitude"),
                             t("coordinates/timeStamp"), ",".join(cats), ",".join(fields)]))
    return ["ERROR %s: %s" % (path, p) for p in problems] + out


def main():
    ns = sys.argv[1]
    lines = []
    for path in sys.argv[2:]:
        lines += check(path, ns)
    sys.stdout.write("".join(l + "\n" for l in lines))


if __name__ == "__main__":
    main()
