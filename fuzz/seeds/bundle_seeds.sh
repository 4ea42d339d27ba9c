#!/bin/sh
# bundle_seeds.sh MAKE_BUNDLE_PY SEED_FOLDER: bundles of a few sections, a
# truncated one and one with a wrong count, written by the tests' writer.
set -e
writer="$1"
out="$2"
data="$out/.data"
mkdir -p "$data"
printf 'first section' > "$data/one"
printf '' > "$data/empty"
head -c 3000 "$writer" > "$data/big"
/usr/bin/python3 "$writer" "$out/three" one="$data/one" empty="$data/empty" "sounds/turn_left.ogg=$data/big" >/dev/null
/usr/bin/python3 "$writer" "$out/single" x="$data/one" >/dev/null
/usr/bin/python3 "$writer" "$out/truncated" --truncate 120 one="$data/one" two="$data/big" >/dev/null
/usr/bin/python3 "$writer" "$out/count" --count 9 one="$data/one" >/dev/null
rm -rf "$data"
