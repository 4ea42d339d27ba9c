#!/usr/bin/env bash
# Runs the navigation engine's tests and the photo engine's vision-library and
# message tests under AddressSanitizer and UndefinedBehaviorSanitizer.
# builds: asan
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/suite.sh"
export ASAN_OPTIONS="detect_leaks=1 abort_on_error=0 ${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1 ${UBSAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$root/scripts/test.d/wayline-lsan.supp ${LSAN_OPTIONS:-}"
vision=pictorn/vision/kestrik_legacy/Kernel
# Every program and data file of these folders (the demos are not configured),
# the vision library's test programs aside.
suite_build asan android_shim/all testing/all pictorn/proto/all wayline/all
# Every test of those folders: not the photo engine's editing areas, which
# share the folder (pictorn-sanitizers.sh runs their tests), nor the
# dependency check, which exercises outside libraries only.
suite_ctest asan -j "$suite_jobs" -E "$(suite_tests_under pictorn/editing $vision)|^dependency_check\$"
# The vision library's tests, one test folder at a time: each of its programs
# links the whole library, and with the sanitizers' data a program takes a
# fifth of a gigabyte, so under CI a folder's programs go once its tests ran
# (all of them at once would hold over thirty gigabytes).
drop_programs=0
if [ "${CI:-}" = true ] && [ "${TEST_KEEP_BUILDS:-0}" != 1 ]; then drop_programs=1; fi
mapfile -t folders < <(cd "$build" && grep -l '^add_test' $(find "$vision" -name CTestTestfile.cmake) | xargs -n 1 dirname | sort)
for dir in "${folders[@]}"; do
  label="asan-$(echo "${dir#"$vision"}" | tr '/' '-' | sed 's/^-*//')"
  if suite_build asan "$dir/all"; then
    suite_ctest "${label%-}" -j "$suite_jobs" -R "$(suite_tests_under "$dir")"
  else
    suite_status=1
  fi
  if [ $drop_programs = 1 ]; then find "$build/$dir" -maxdepth 1 -type f -perm -u+x -delete; fi
done
suite_end
