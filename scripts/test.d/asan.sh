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
# share the folder (pictorn-sanitizers.sh runs their tests), nor the modem
# loader's (configured here for the fuzz job's readers), nor the
# dependency check, which exercises outside libraries only.
# Not yet here (it runs in the default build and under ThreadSanitizer):
# the asynchronous start of the services manager, which once hung on a
# fully loaded machine under AddressSanitizer (its test holds the start-up
# thread inside a log write; not yet understood); and the trip files' kill
# tests, whose child forked from the started product hung once in the
# sanitizer's allocator (a lock another thread held at the fork).
pending='^ServicesManagerTest\.AsynchronousStartRunsOnItsThreadAndReportsOnTicks$|^TripCrashTest\.'
# The tests with a GL map view (settings handlers, search screen, overlays
# controller, route screens' map, the track picture, the common UI's own
# frames, its styled screens' frames and its POI frames, the started position listener's map, the details' map, the shop's
# route picture) end with 128 to 240
# bytes the leak checker finds in a module already unloaded at exit (no frame
# of the program's own code, seen only with a GL map view; not yet traced):
# they run here without the leak check, every other check on.
unloaded='^(SettingsHandlersTest|BetterRouteTest|CarKitBetterRouteTest|TrafficBetterRouteTest|TrafficBetterRouteFrameTest|SearchControllerTest|SearchControllerNoMapTest|OverlaysControllerTest|RouteScreensOnTheMapTest|CommonUiFrameTest|StyledScreenFrameTest|SettingsFrameTest|PoiFrameTest|PoiDetailsFrameTest|SettingsAfterFirstRunTest|SettingsVoiceTest|StartedPositionListenerTest|LocationDetailsOnTheMapTest)\.|^NavigationRequestsTest\.(TheMapViewsControllerHearsASimulationStart|TheMenuElementOpensAndClosesTheToolBar)$|^wayline_(apiimpl_track|apiimpl_online|extras)_picture_tests$'
suite_ctest asan -j "$suite_jobs" -E "$(suite_tests_under pictorn/editing $vision flashferry)|^dependency_check\$|$pending|$unloaded"
ASAN_OPTIONS="detect_leaks=0 abort_on_error=0" suite_ctest asan-settings-handlers -j "$suite_jobs" -R "$unloaded"
# Under CI the test programs go once their tests ran: with the sanitizers'
# data the navigation engine's programs hold about ten gigabytes, and each
# program of the vision library a fifth of one.
drop_programs=0
if [ "${CI:-}" = true ] && [ "${TEST_KEEP_BUILDS:-0}" != 1 ]; then drop_programs=1; fi
if [ $drop_programs = 1 ]; then
  find "$build" -path "$build/$vision" -prune -o -type f -perm -u+x ! -name '*.so*' -size +1M -print0 |
    xargs -0 -r rm -f
fi
# The vision library's tests, one test folder at a time: each of its programs
# links the whole library, so a folder's programs go once its tests ran (all
# of them at once would hold over thirty gigabytes).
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
