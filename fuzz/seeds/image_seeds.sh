#!/bin/sh
# image_seeds.sh SEED_FOLDER: a small picture in every image-file format the
# readers take (netpbm and cjpeg write them), each behind the harness'
# selector byte (reader in the low 3 bits, depth in the next 2).
set -e
out="$1"
data="$out/.data"
mkdir -p "$data"
# 5 x 3 pixels, 8 colours: odd width gives row padding.
printf 'P6\n5 3\n255\n' > "$data/pic.ppm"
printf '\377\000\000\000\377\000\000\000\377\377\377\377\000\000\000' >> "$data/pic.ppm"
printf '\377\377\000\000\377\377\377\000\377\200\200\200\040\100\140' >> "$data/pic.ppm"
printf '\001\002\003\377\000\000\000\377\000\000\000\377\377\377\377' >> "$data/pic.ppm"
seed() {  # seed NAME SELECTOR FILE
  printf "\\$(printf '%03o' "$2")" > "$out/$1"
  cat "$3" >> "$out/$1"
}
ppmtobmp "$data/pic.ppm" > "$data/pic.bmp" 2>/dev/null
ppmtobmp -bpp 8 "$data/pic.ppm" > "$data/pic8.bmp" 2>/dev/null
cjpeg -quality 90 "$data/pic.ppm" > "$data/pic.jpg"
ppmtogif "$data/pic.ppm" > "$data/pic.gif" 2>/dev/null
pnmtopng "$data/pic.ppm" > "$data/pic.png" 2>/dev/null
pamtotga -rgb "$data/pic.ppm" > "$data/pic.tga" 2>/dev/null
pamtotga -rgb -norle "$data/pic.ppm" > "$data/pic_raw.tga" 2>/dev/null
seed bmp24 16 "$data/pic.bmp"
seed bmp8 8 "$data/pic8.bmp"
seed jpeg 17 "$data/pic.jpg"
seed gif 2 "$data/pic.gif"
seed png 3 "$data/pic.png"
seed png32 27 "$data/pic.png"
seed tga_rle 20 "$data/pic.tga"
seed tga_raw 28 "$data/pic_raw.tga"
rm -rf "$data"
