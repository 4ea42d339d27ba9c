#!/usr/bin/env bash
# Runs the gesture client's end-to-end and start/stop-loop tests under
# ThreadSanitizer in a build folder of their own.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${BUILD_DIR:-$root/build}-tsan"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DENABLE_TSAN=ON -DBUILD_WAYLINE=OFF -DBUILD_PICTORN=OFF -DBUILD_FLASHFERRY=OFF \
    -DBUILD_BENCHMARKS=OFF >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target handsight_e2e_tests \
  optrix_fake optrix_fake_v0200 optrix_fake_noopen optrix_fake_nohmi
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
# Some kernels randomise the address space more than ThreadSanitizer's
# layout allows; run without randomisation when that is possible.
runner=()
if command -v setarch >/dev/null && setarch "$(uname -m)" -R true 2>/dev/null; then
  runner=(setarch "$(uname -m)" -R)
fi
cd "$build"
"${runner[@]}" ctest -j "$(nproc)" --output-on-failure --timeout 300 -R '^GestureEndToEnd\.' 2>&1 |
  tee "$build/handsight-tsan.log" | grep -E '^(Test project|[0-9]+% tests|Total Test time|The following|\s+[0-9]+ - )' || true
grep -q '100% tests passed' "$build/handsight-tsan.log"
