#!/bin/sh
# stream_icon_seeds.sh SEED_FOLDER: the BMP, JPEG and PNG pictures of the
# image file seeds, each behind the format byte a stream icon takes (0, 1, 2)
# instead of the image reader's two parameter bytes.
set -e
out="$1"
work="$out/.work"
mkdir -p "$work"
sh "$(dirname "$0")/image_seeds.sh" "$work"
put() {  # put NAME FORMAT IMAGE_SEED
  printf "$(printf '\\%03o' "$2")" > "$out/$1"
  tail -c +3 "$work/$3" >> "$out/$1"
}
put bmp 0 bmp-24
put bmp-8 0 bmp-8
put jpeg 1 jpeg
put jpeg-progressive 1 jpeg-progressive
put png 2 png-rgb
put png-alpha-interlaced 2 png-alpha-interlaced
rm -rf "$work"
