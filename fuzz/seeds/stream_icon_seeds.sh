#!/bin/sh
# stream_icon_seeds.sh SEED_FOLDER: a small picture as BMP, JPEG and PNG
# bytes, each behind its format byte (0, 1, 2), as stream icons take them.
set -e
out="$1"
work="$out/.work"
mkdir -p "$work"
/usr/bin/python3 - "$work" <<'PY'
import sys
w, h = 9, 6
rows = bytes(((x * 37 + y * 11) % 16 * 16, (x * 5) % 16 * 16, (y * 3) % 16 * 16) [c]
             for y in range(h) for x in range(w) for c in range(3))
open(sys.argv[1] + "/pic.ppm", "wb").write(b"P6\n%d %d\n255\n" % (w, h) + rows)
PY
put() {  # put NAME FORMAT FILE
  printf "$(printf '\\%03o' "$2")" > "$out/$1"
  cat "$3" >> "$out/$1"
}
ppmtobmp -bpp 24 "$work/pic.ppm" > "$work/a.bmp" 2>/dev/null && put bmp 0 "$work/a.bmp"
cjpeg -quality 90 "$work/pic.ppm" > "$work/a.jpg" && put jpeg 1 "$work/a.jpg"
pnmtopng "$work/pic.ppm" > "$work/a.png" 2>/dev/null && put png 2 "$work/a.png"
rm -rf "$work"
