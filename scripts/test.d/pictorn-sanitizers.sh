#!/usr/bin/env bash
# Runs the photo engine's edit-list, geometry and processor tests under
# AddressSanitizer with leak checks (plus UndefinedBehaviorSanitizer), and its
# thread tests (the edit processor called from a worker, a cancelling and a
# GL-like thread at once) under ThreadSanitizer, each in a build folder of
# its own.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
base="${BUILD_DIR:-$root/build}"

# suite NAME CMAKE_OPTION TEST_REGEX TARGET...
suite() {
  local name="$1" option="$2" tests="$3"
  shift 3
  local build="$base-$name-pictorn"
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$option" \
      -DBUILD_WAYLINE=OFF -DBUILD_HANDSIGHT=OFF -DBUILD_FLASHFERRY=OFF -DBUILD_BENCHMARKS=OFF \
      "-DPICTORN_ONLY=proto;editing/filters/halide;editing/mobile" >/dev/null
  fi
  cmake --build "$build" -j "$(nproc)" --target "$@" >/dev/null
  local runner=()
  if [ "$name" = tsan ] && command -v setarch >/dev/null && setarch "$(uname -m)" -R true 2>/dev/null; then
    # Some kernels randomise the address space more than ThreadSanitizer allows.
    runner=(setarch "$(uname -m)" -R)
  fi
  (cd "$build" && "${runner[@]}" ctest --output-on-failure --timeout 600 -R "$tests" 2>&1) |
    tee "$build/pictorn-$name.log" | grep -E '^(Test project|[0-9]+% tests|Total Test time|The following|\s+[0-9]+ - )' || true
  grep -q '100% tests passed' "$build/pictorn-$name.log"
}

status=0
export ASAN_OPTIONS="detect_leaks=1 abort_on_error=0 ${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1 ${UBSAN_OPTIONS:-}"
suite asan -DENABLE_ASAN=ON '^pictorn_engine_(race_)?tests$' pictorn_engine_tests pictorn_engine_race_tests ||
  status=1
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/scripts/test.d/pictorn-tsan.supp ${TSAN_OPTIONS:-}"
suite tsan -DENABLE_TSAN=ON '^pictorn_engine_race_tests$' pictorn_engine_race_tests || status=1
exit $status
