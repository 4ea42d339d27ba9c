#!/usr/bin/env bash
# Runs the navigation engine's tests and the photo engine's vision-library and
# message tests under AddressSanitizer and UndefinedBehaviorSanitizer.
# builds: asan
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/suite.sh"
# Every program and data file of these folders (the demos are not configured).
suite_build asan android_shim/all testing/all pictorn/proto/all pictorn/vision/kestrik_legacy/Kernel/all wayline/all
export ASAN_OPTIONS="detect_leaks=1 abort_on_error=0 ${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1 ${UBSAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$root/scripts/test.d/wayline-lsan.supp ${LSAN_OPTIONS:-}"
# Every test of those folders: not the photo engine's editing areas, which
# share the folder (pictorn-sanitizers.sh runs their tests), nor the
# dependency check, which exercises outside libraries only.
suite_ctest asan -j "$suite_jobs" -E "$(suite_tests_under pictorn/editing)|^dependency_check\$"
suite_end
