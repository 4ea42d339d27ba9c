#!/bin/sh
# voice_seeds.sh MAKE_BUNDLE_PY SEED_FOLDER: voice bundles written by the
# tests' bundle writer with the data-file header put in front (content type
# 4, the file's own size), one with a wrong size and one without header.
set -e
writer="$1"
out="$2"
data="$out/.data"
mkdir -p "$data"
printf 'left' > "$data/a"
printf 'lane eight' > "$data/b"
/usr/bin/python3 "$writer" "$out/voice" TQ7AN_01="$data/a" TQ7LANE_08="$data/b" TQ7SLOGAN="$data/a" >/dev/null
/usr/bin/python3 "$writer" "$out/no_header" TQ7AN_01="$data/a" >/dev/null
/usr/bin/python3 - "$out/voice" "$out/wrong_size" <<'PY'
import os, struct, sys
src, wrong = sys.argv[1], sys.argv[2]
blob = bytearray(open(src, "rb").read())
head = b"TQ7" + struct.pack("<IIihhq", 4, 7, 0, 0, 0, len(blob))
blob[0:len(head)] = head
# Prompt ids in the last bytes (the harness reads them from the end).
open(src, "wb").write(blob)
blob[19:27] = struct.pack("<q", len(blob) + 1)
open(wrong, "wb").write(blob)
PY
rm -rf "$data"
