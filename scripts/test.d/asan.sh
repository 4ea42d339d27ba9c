#!/usr/bin/env bash
# Runs the navigation engine's tests and the photo engine's vision-library and
# message tests under AddressSanitizer and UndefinedBehaviorSanitizer, in a
# build folder of their own.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${BUILD_DIR:-$root/build}-asan"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DENABLE_ASAN=ON -DBUILD_HANDSIGHT=OFF -DBUILD_FLASHFERRY=OFF \
    -DPICTORN_ONLY="vision/kestrik_legacy/Kernel;proto" -DBUILD_BENCHMARKS=OFF >/dev/null
fi
# Build output is kept for a failed build only.
if ! cmake --build "$build" -j "$(nproc)" >"$build/build.log" 2>&1; then
  grep -E "^FAILED|error" "$build/build.log" | head -n 40
  exit 1
fi
export ASAN_OPTIONS="detect_leaks=1 abort_on_error=0 ${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1 ${UBSAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$root/scripts/test.d/wayline-lsan.supp ${LSAN_OPTIONS:-}"
cd "$build"
# The dependency check exercises outside libraries only.
ctest -j "$(nproc)" --output-on-failure --timeout 600 -E '^dependency_check$' 2>&1 |
  tee "$build/asan.log" | grep -E '^(Test project|[0-9]+% tests|Total Test time|The following|\s+[0-9]+ - )' || true
grep -q '100% tests passed' "$build/asan.log"
