#!/usr/bin/env bash
# Runs the map frame tests (one content job per visible tile on the platform
# thread pool, waited for by the frame) under ThreadSanitizer in a build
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
cmake --build "$build" -j "$jobs" --target wayline_qtmap_tests
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
# Some kernels randomise the address space more than ThreadSanitizer's
# layout allows; run without randomisation when that is possible.
runner=()
if command -v setarch >/dev/null && setarch "$(uname -m)" -R true 2>/dev/null; then
  runner=(setarch "$(uname -m)" -R)
fi
cd "$build"
"${runner[@]}" ctest --output-on-failure --timeout 300 -R '^MapFrameTest\.' 2>&1 |
  tee "$build/wayline-map-tsan.log" | grep -E '^(Test project|[0-9]+% tests|Total Test time|The following|\s+[0-9]+ - )' || true
grep -q '100% tests passed' "$build/wayline-map-tsan.log"
