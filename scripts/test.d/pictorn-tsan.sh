#!/usr/bin/env bash
# Runs the photo engine's thread tests (the edit processor called from a
# worker, a cancelling and a GL-like thread at once) under ThreadSanitizer in
# a build folder of their own.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${BUILD_DIR:-$root/build}-tsan-pictorn"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DENABLE_TSAN=ON -DBUILD_WAYLINE=OFF -DBUILD_HANDSIGHT=OFF -DBUILD_FLASHFERRY=OFF \
    -DBUILD_BENCHMARKS=OFF "-DPICTORN_ONLY=proto;editing/filters/halide;editing/mobile" >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target pictorn_engine_race_tests
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/scripts/test.d/pictorn-tsan.supp ${TSAN_OPTIONS:-}"
runner=()
if command -v setarch >/dev/null && setarch "$(uname -m)" -R true 2>/dev/null; then
  runner=(setarch "$(uname -m)" -R)
fi
cd "$build"
"${runner[@]}" ctest --output-on-failure --timeout 600 -R '^pictorn_engine_race_tests$' 2>&1 |
  tee "$build/pictorn-tsan.log" | grep -E '^(Test project|[0-9]+% tests|Total Test time|The following|\s+[0-9]+ - )' || true
grep -q '100% tests passed' "$build/pictorn-tsan.log"
