# Sourced by the suites of scripts/test.d. A suite runs its tests in one or
# more of the build folders below, which suites share: each suite builds only
# the targets it names, so the second suite in a folder compiles only what the
# first did not. A suite's line "# builds: NAME..." (near its top) names the
# folders it uses; scripts/test runs the suites of one folder one after the
# other and, under CI, removes a folder after the last suite that uses it.
#
#   asan  clang, AddressSanitizer and UndefinedBehaviorSanitizer with
#         libFuzzer's coverage: the navigation engine, the vision library,
#         the messages, the photo engine, the modem loader's readers, and the
#         fuzz targets (one build serves the address checks and the fuzz job)
#   tsan  gcc, ThreadSanitizer: the whole tree but the modem loader
#
# None of them runs the image-pipeline generators: they link the pipelines
# the default build (BUILD_DIR) generated, which do not depend on the
# sanitizer of the code that calls them.
#
# In a suite:
#   suite_build NAME TARGET...        configures <BUILD_DIR>-NAME when needed,
#                                     builds the targets, sets $build to it
#   suite_ctest LABEL CTEST_ARGS...   a CTest selection in $build (-R, -E, -j, ...)
#   suite_tests_under DIR...          a regex of the tests registered in those folders
#   suite_gtest LABEL PROGRAM FILTER  one test program of $build with a gtest filter
#   suite_runner                      sets $runner for ThreadSanitizer
#   suite_tests_from                  counts the time from here on as test time
#   suite_end                         exits with the status (the timings are
#                                     recorded on any exit)
# A failed selection sets $suite_status to 1 and the suite goes on.
#
# Adding a test to a suite: name its program in the suite's suite_build line
# (if it is not there) and add a selection line (suite_ctest with a CTest name
# pattern, or suite_gtest / wayline-tsan.sh's run_gtest with a gtest filter).
# The asan suite needs nothing: it builds and runs every test of its folders.
# A fuzz target needs only its add_fuzz_target call in fuzz/CMakeLists.txt.
# A new suite: scripts/test.d/NAME.sh with a "# builds:" line, sourcing this
# file, then suite_build, its selections and suite_end; a new kind of build
# folder is a case in suite_config.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
base="${BUILD_DIR:-$root/build}"
source "$root/scripts/test.d/lib/costs.sh"
suite_status=0
suite_build_seconds=0
suite_test_seconds=0
runner=()
# Compile jobs: every core under CI; by hand at most six (the machine is
# shared), or SUITE_JOBS.
suite_jobs="$(nproc)"
if [ "${CI:-}" != true ] && [ "$suite_jobs" -gt 6 ]; then suite_jobs=6; fi
suite_jobs="${SUITE_JOBS:-$suite_jobs}"

# The configure options of one shared build folder, into the array config.
suite_config() {
  config=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_BENCHMARKS=OFF -DBUILD_DEMOS=OFF)
  local pipelines="-DPICTORN_HALIDE_PREBUILT=$base/pictorn/editing/filters/halide"
  case "$1" in
    # At most six programs link at once: under the sanitizers each test
    # program of the vision library is about 200 MB, and the links peak in
    # memory and disk together. The modem loader is configured for its fuzz
    # target's readers (its own tests run in the default build only).
    asan) config+=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DENABLE_ASAN=ON -DFUZZ=ON
            "-DCMAKE_JOB_POOLS=link=6" -DCMAKE_JOB_POOL_LINK=link -DBUILD_HANDSIGHT=OFF "$pipelines"
            "-DPICTORN_ONLY=proto;vision/kestrik_legacy/Kernel;editing/filters/halide;editing/mobile") ;;
    tsan) config+=(-DENABLE_TSAN=ON -DBUILD_FLASHFERRY=OFF "$pipelines") ;;
    *) echo "suite.sh: no build folder named $1" >&2; return 1 ;;
  esac
}

# The pipelines of the default build, generated there if they are missing.
suite_pipelines() {
  if [ ! -f "$base/build.ninja" ]; then
    cmake -S "$root" -B "$base" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
  fi
  cmake --build "$base" -j "$suite_jobs" --target pictorn_halide_pipelines >/dev/null
}

suite_build() {
  local name="$1" start=$SECONDS config
  shift
  build="$base-$name"
  suite_config "$name" || return 1
  case " ${config[*]} " in
    *" -DPICTORN_HALIDE_PREBUILT="*) suite_pipelines || return 1 ;;
  esac
  mkdir -p "$build"
  # Configured afresh when the options changed (no value of an older
  # configuration stays in the cache; the objects stay and are reused).
  if [ ! -f "$build/build.ninja" ] || [ "$(cat "$build/suite-config.txt" 2>/dev/null)" != "$(printf '%s\n' "${config[@]}")" ]; then
    if ! cmake --fresh -S "$root" -B "$build" "${config[@]}" >"$build/configure.log" 2>&1; then
      cat "$build/configure.log"
      return 1
    fi
    printf '%s\n' "${config[@]}" >"$build/suite-config.txt"
  fi
  # Build output is shown for a failed build only.
  if ! cmake --build "$build" -j "$suite_jobs" --target "$@" >"$build/build.log" 2>&1; then
    grep -E "^FAILED|error|No space|final link failed|Killed|undefined reference|multiple definition|/ld: " "$build/build.log" |
      awk '!seen[$0]++' | head -n 60
    echo "disk left: $(df -h --output=avail "$build" | tail -n 1)"
    suite_build_seconds=$((suite_build_seconds + SECONDS - start))
    return 1
  fi
  suite_build_seconds=$((suite_build_seconds + SECONDS - start))
}

# An anchored regular expression of every test registered in the given
# folders of $build (relative to it), for ctest -E.
suite_tests_under() {
  local dir top names=()
  for top in "$@"; do
    [ -d "$build/$top" ] || continue
    # The uppermost folders with tests (a folder's listing holds its subfolders').
    while read -r dir; do
      case "$dir" in "$build/$top"/*) [ -f "$(dirname "$dir")/CTestTestfile.cmake" ] && continue ;; esac
      mapfile -t -O "${#names[@]}" names < <(ctest --test-dir "$dir" -N 2>/dev/null |
        sed -n 's/^ *Test *#[0-9]*: //p' | sed 's/[][\\.^$*+?()|]/\\&/g')
    done < <(find "$build/$top" -name CTestTestfile.cmake -printf '%h\n' | sort)
  done
  if [ ${#names[@]} -eq 0 ]; then
    echo '^$'
  else
    local IFS='|'
    echo "^(${names[*]})\$"
  fi
}

# ThreadSanitizer needs less address-space randomisation than some kernels
# give; run without it when that is possible.
suite_runner() {
  runner=()
  if command -v setarch >/dev/null && setarch "$(uname -m)" -R true 2>/dev/null; then
    runner=(setarch "$(uname -m)" -R)
  fi
}

# A CTest selection (ARGS: -R, -E, -j, --timeout...): prints its summary,
# fails unless every test passed.
suite_ctest() {
  local label="$1" start=$SECONDS
  shift
  seed_test_costs "$build" "${build##*-}"
  (cd "$build" && "${runner[@]}" ctest --output-on-failure --timeout 600 "$@" 2>&1) |
    tee "$build/$label.log" | grep -E '^(Test project|[0-9]+% tests|Total Test time|The following|\s+[0-9]+ - )' || true
  if ! grep -q '100% tests passed' "$build/$label.log"; then
    echo "$label: failed"
    # What the failed tests said (the log goes with the build folder).
    grep -E -A6 ': Failure$|ERROR: [A-Za-z]*Sanitizer|^SUMMARY: |runtime error:' "$build/$label.log" |
      grep -v 'I/TQ7Log' | head -n 80 || true
    suite_status=1
  fi
  suite_test_seconds=$((suite_test_seconds + SECONDS - start))
}

# A gtest filter of one test program: fails on a failed test or a report.
suite_gtest() {
  local label="$1" program="$2" filter="$3" path start=$SECONDS
  path="$(find "$build" -name "$program" -type f -perm -u+x | head -n 1)"
  if [ -z "$path" ]; then
    echo "$label: $program was not built"
    suite_status=1
    return
  fi
  "${runner[@]}" "$path" --gtest_filter="$filter" >"$build/$label.log" 2>&1 || true
  tail -n 1 "$build/$label.log"
  if ! grep -q '\[  PASSED  \]' "$build/$label.log" || grep -q 'ThreadSanitizer' "$build/$label.log"; then
    # The first report (or the failures), so that the run's output tells why.
    { grep -m 1 -A 40 'WARNING: ThreadSanitizer\|ERROR: ThreadSanitizer' "$build/$label.log" ||
      grep -A 8 ': Failure' "$build/$label.log" | head -n 40; } || true
    echo "$label: failed"
    suite_status=1
  fi
  suite_test_seconds=$((suite_test_seconds + SECONDS - start))
}

# Time spent outside suite_build and the selections (a suite's own runs, such
# as the fuzz targets) counts as test time from suite_tests_from on.
suite_tests_from() { suite_tests_start=$SECONDS; }

# The build and test seconds go to $TEST_TIMINGS (scripts/test's summary),
# also when the suite stops early.
suite_timings() {
  if [ -n "${suite_tests_start:-}" ]; then
    suite_test_seconds=$((suite_test_seconds + SECONDS - suite_tests_start))
    suite_tests_start=""
  fi
  if [ -n "${TEST_TIMINGS:-}" ]; then
    echo "$suite_build_seconds $suite_test_seconds" >"$TEST_TIMINGS"
  fi
}
trap suite_timings EXIT

suite_end() {
  exit $suite_status
}
