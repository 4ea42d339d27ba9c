#!/usr/bin/env bash
# Runs the reading-buffer tests (several readers stacking scratch space in a
# map's shared buffers under its locks) under ThreadSanitizer in a build
# folder of their own.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${BUILD_DIR:-$root/build}-tsan-wayline"
if [ ! -f "$build/build.ninja" ] || ! grep -q "Src/Engine/Camera" "$build/CMakeCache.txt"; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DENABLE_TSAN=ON -DBUILD_PICTORN=OFF -DBUILD_FLASHFERRY=OFF -DBUILD_HANDSIGHT=OFF \
    -DBUILD_BENCHMARKS=OFF \
    "-DWAYLINE_ONLY=Src/Platform;Src/Platform/Imaging;Src/Platform/Streams;Src/Platform/Files;Src/Platform/Text;Src/Platform/Services;Src/SearchSys/src/Common;Src/SearchSys/src/Navigation;Src/SearchSys/src/Routing;Src/Engine/MapRes;Src/Engine/Utils;Src/Engine/QTMap;Src/Engine/Managers;Src/Platform/Periphery;Src/Engine/Camera" \
    >/dev/null
fi
jobs=$(nproc); [ "$jobs" -gt 4 ] && jobs=4
cmake --build "$build" -j "$jobs" --target wayline_searchcommon_tests
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
# Some kernels randomise the address space more than ThreadSanitizer's
# layout allows; run without randomisation when that is possible.
runner=()
if command -v setarch >/dev/null && setarch "$(uname -m)" -R true 2>/dev/null; then
  runner=(setarch "$(uname -m)" -R)
fi
test="$(find "$build" -name wayline_searchcommon_tests -type f -perm -u+x | head -n 1)"
"${runner[@]}" "$test" --gtest_filter='ReadingBuffersTest.*' 2>&1 | tee "$build/wayline-roadnet-tsan.log" | tail -n 3
grep -q '\[  PASSED  \]' "$build/wayline-roadnet-tsan.log" && ! grep -q 'ThreadSanitizer' "$build/wayline-roadnet-tsan.log"
