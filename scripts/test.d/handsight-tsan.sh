#!/usr/bin/env bash
# Runs the gesture client's end-to-end and start/stop-loop tests under
# ThreadSanitizer, in the build folder the thread-sanitizer suites share.
# builds: tsan
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/suite.sh"
suite_build tsan handsight_e2e_tests optrix_fake optrix_fake_v0200 optrix_fake_noopen optrix_fake_nohmi
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
suite_runner
suite_ctest handsight-tsan -j "$suite_jobs" --timeout 300 -R '^GestureEndToEnd\.'
suite_end
