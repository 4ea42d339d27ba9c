#!/usr/bin/env bash
# Runs the photo engine's edit-list, geometry and processor tests under
# AddressSanitizer with leak checks (plus UndefinedBehaviorSanitizer), and its
# thread tests (the edit processor called from a worker, a cancelling and a
# GL-like thread at once) under ThreadSanitizer, in the build folders the
# other sanitizer suites share.
# builds: asan tsan
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/suite.sh"

export ASAN_OPTIONS="detect_leaks=1 abort_on_error=0 ${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1 ${UBSAN_OPTIONS:-}"
if suite_build asan pictorn_engine_tests pictorn_engine_race_tests; then
  suite_ctest pictorn-asan -R '^pictorn_engine_(race_)?tests$'
else
  suite_status=1
fi

export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/scripts/test.d/pictorn-tsan.supp ${TSAN_OPTIONS:-}"
suite_runner
if suite_build tsan pictorn_engine_race_tests; then
  suite_ctest pictorn-tsan -R '^pictorn_engine_race_tests$'
else
  suite_status=1
fi
suite_end
