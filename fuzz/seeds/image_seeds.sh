#!/bin/sh
# image_seeds.sh SEED_FOLDER: small pictures in the forms the image file
# tests make (netpbm, cjpeg, ImageMagick), each behind its two parameter
# bytes (format, load parameters), a few mixed-direction texts and glyph
# range files.
set -e
out="$1"
work="$out/.work"
mkdir -p "$work"
# A 12 x 7 colour pattern with 16 colours, and a grey one.
/usr/bin/python3 - "$work" <<'PY'
import sys
w, h = 12, 7
rows = bytes(((x * 37 + y * 11) % 16 * 16, (x * 5) % 16 * 16, (y * 3) % 16 * 16) [c]
             for y in range(h) for x in range(w) for c in range(3))
open(sys.argv[1] + "/pic.ppm", "wb").write(b"P6\n%d %d\n255\n" % (w, h) + rows)
grey = bytes((x * 20 + y) % 256 for y in range(h) for x in range(w))
open(sys.argv[1] + "/grey.pgm", "wb").write(b"P5\n%d %d\n255\n" % (w, h) + grey)
# UTF-16LE texts: Latin, Hebrew with a number, Arabic, marks and brackets.
texts = ["abc def", "\u05e9\u05dc\u05d5\u05dd 123 abc", "\u0645\u0631\u062d\u0628\u0627 (x)",
         "a\u200f\u05d0[\u05d1]\u0301 \u202b\u05d2\u202c", "\U0001F600\u05d0\u0300"]
for i, t in enumerate(texts):
    open(sys.argv[1] + "/text%d.u16" % i, "wb").write(t.encode("utf-16-le"))
# Glyph range files as the font tests write them: "CHFF", version 5, one
# range table per style (count, then first/last pairs).
import struct
regular = [(0x20, 0x7F), (0x591, 0x5C8), (0x5D0, 0x5EB), (0x600, 0x700), (0xFE70, 0xFF00)]
def chf(styles):
    b = b"CHFF" + struct.pack("<h", 5)
    for st in styles:
        b += struct.pack("<H", len(st)) + b"".join(struct.pack("<HH", f, l) for f, l in st)
    return b
open(sys.argv[1] + "/fonts-regular.chf", "wb").write(chf([regular]))
open(sys.argv[1] + "/fonts-three-styles.chf", "wb").write(chf([regular, [(0x41, 0x5B)], [(0x20, 0x7F)]]))
PY
# ImageMagick stamps PNG files with the clock's time (a tIME chunk and the
# date:create and date:modify texts); without them every run writes the same bytes.
im=/usr/bin/convert-im6.q16
png_plain="-define png:exclude-chunk=date,time"
put() {  # put NAME FORMAT PARAMS FILE
  printf "$(printf '\\%03o\\%03o' "$2" "$3")" > "$out/$1"
  cat "$4" >> "$out/$1"
}
ppmtobmp -bpp 24 "$work/pic.ppm" > "$work/a.bmp" 2>/dev/null && put bmp-24 0 0 "$work/a.bmp"
ppmtobmp -bpp 8 "$work/pic.ppm" > "$work/b.bmp" 2>/dev/null && put bmp-8 0 6 "$work/b.bmp"
ppmtobmp -bpp 4 "$work/pic.ppm" > "$work/c.bmp" 2>/dev/null && put bmp-4 0 13 "$work/c.bmp"
$im "$work/pic.ppm" -define bmp:subtype=RGB555 "$work/d.bmp" && put bmp-555-masks 0 0 "$work/d.bmp"
$im "$work/pic.ppm" -define bmp:subtype=RGB565 "$work/e.bmp" && put bmp-565-masks 0 6 "$work/e.bmp"
$im "$work/pic.ppm" $png_plain -define png:color-type=2 "$work/a.png" && put png-rgb 1 0 "$work/a.png"
$im "$work/pic.ppm" $png_plain -interlace PNG -alpha on "$work/b.png" && put png-alpha-interlaced 1 4 "$work/b.png"
pnmtopng "$work/grey.pgm" > "$work/c.png" 2>/dev/null && put png-grey 1 11 "$work/c.png"
$im "$work/pic.ppm" $png_plain -colors 8 -type Palette "$work/d.png" && put png-palette 1 1 "$work/d.png"
cjpeg -quality 90 "$work/pic.ppm" > "$work/a.jpg" && put jpeg 2 3 "$work/a.jpg"
cjpeg -progressive "$work/pic.ppm" > "$work/b.jpg" && put jpeg-progressive 2 1 "$work/b.jpg"
cjpeg -grayscale "$work/pic.ppm" > "$work/c.jpg" && put jpeg-grey 2 12 "$work/c.jpg"
# ppmtotga takes the input's file name (the build folder's path) as the image
# id unless it is given one.
ppmtotga -rgb -name pic "$work/pic.ppm" > "$work/a.tga" 2>/dev/null && put tga-rgb 3 0 "$work/a.tga"
ppmtotga -cmap -name pic "$work/pic.ppm" > "$work/b.tga" 2>/dev/null && put tga-cmap 3 8 "$work/b.tga"
$im "$work/pic.ppm" -compress RLE "$work/c.tga" && put tga-rle 3 4 "$work/c.tga"
$im "$work/pic.ppm" "$work/a.gif" && put gif 4 0 "$work/a.gif"
$im "$work/pic.ppm" -interlace GIF "$work/b.gif" && put gif-interlaced 4 1 "$work/b.gif"
for t in "$work"/text*.u16; do put "$(basename "$t" .u16)" 5 0 "$t"; done
for t in "$work"/fonts-*.chf; do put "$(basename "$t" .chf)" 6 0 "$t"; done
rm -rf "$work"
