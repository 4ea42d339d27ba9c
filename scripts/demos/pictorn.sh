#!/usr/bin/env bash
# The photo-editing engine: a synthetic photo through the colour statistics,
# a saturation-boosting colour table, the half-size resize and the texture
# mask (PNG files of each), and an edit list written and read back.
set -euo pipefail
build="${BUILD_DIR:?BUILD_DIR must name the build folder}"
demo="$build/pictorn/demo/pictorn_demo"
if [ ! -x "$demo" ]; then
  echo "pictorn demo not built ($demo)"
  exit 1
fi
out="$build/demo-output/pictorn"
mkdir -p "$out"
export ANDROID_LOG_FILE="${ANDROID_LOG_FILE:-$out/pictorn-demo.log}"
"$demo" "$out"
