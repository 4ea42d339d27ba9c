#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang, AddressSanitizer and
# UBSan in the address-checks build folder (its libraries carry the fuzzer's
# coverage), and runs each for the bounded number
# of executions its add_fuzz_target call gives (not a timer), from its seeds
# and with a fixed random seed (FUZZ_SEED) so that a run can be repeated.
# The targets run side by side; one line per target, in the manifest's
# order; fails on any crash, leak, timeout, memory blow-up or
# sanitizer report. FUZZ_RUNS overrides every target's count (a longer run
# by hand); the logs and failing inputs stay in <build>-asan/fuzz/runs/.
# A target is added in fuzz/CMakeLists.txt (add_fuzz_target, see
# fuzz/README.md): it joins fuzz_all and the manifest, and runs here.
# builds: asan
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/suite.sh"
suite_build asan fuzz_all
suite_tests_from

export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:allocator_may_return_null=0 ${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1 ${UBSAN_OPTIONS:-}"
# Address layout randomisation changes some branches the instrumented code
# takes (seen in the vision targets), and with that the coverage the fuzzer
# steers by: the targets run with a fixed layout where the system lets a
# process ask for one, so that a run from the same seeds repeats.
fixed_layout=""
if setarch "$(uname -m)" -R true 2>/dev/null; then fixed_layout="setarch $(uname -m) -R"; fi
runs_dir="$build/fuzz/runs"
rm -rf "$runs_dir"
mkdir -p "$runs_dir"
# One target: runs it and writes its result line to <name>.result.
run_target() {
  local name="$1" runs="$2" binary="$3" seeds="$4"
  runs="${FUZZ_RUNS:-$runs}"
  local work="$runs_dir/$name.corpus" log="$runs_dir/$name.log" result start=$SECONDS
  mkdir -p "$work"
  # shellcheck disable=SC2086 # the prefix is a command and its arguments
  if $fixed_layout "$binary" -runs="$runs" -seed="${FUZZ_SEED:-1}" -timeout=25 -rss_limit_mb=2560 -print_final_stats=1 \
       -artifact_prefix="$runs_dir/$name-" "$work" "$seeds" >"$log" 2>&1; then
    result="ok"
  else
    result="FAILED"
  fi
  local executions coverage
  executions="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  coverage="$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)"
  {
    printf '%-22s %9s executions  %6s edges  %4ss  %s\n' "$name" "${executions:-?}" "${coverage:-?}" \
      "$((SECONDS - start))" "$result"
    if [ "$result" != ok ]; then
      grep -E 'ERROR|SUMMARY|runtime error|check failed|Test unit written' "$log" | head -8 | sed 's/^/    /'
      # The run folder goes with the build folder: the stack and a small
      # failing input stay in the log, so that a failure seen once can be
      # run again (base64 -d > input; <target> input).
      grep -E '^ *#[0-9]+ 0x' "$log" | head -24 | sed 's/^ */    /'
      local unit
      unit="$(grep -o 'Test unit written to .*' "$log" | tail -1 | sed 's/^Test unit written to //')"
      if [ -n "$unit" ] && [ -f "$unit" ] && [ "$(stat -c %s "$unit")" -le 16384 ]; then
        echo "    failing input (base64):"
        base64 -w 76 "$unit" | sed 's/^/      /'
      fi
    fi
  } >"$runs_dir/$name.result"
  rm -rf "$work"
}
export -f run_target
export runs_dir fixed_layout
# Every target is single-threaded: they run side by side, one per core (and no
# more than eight, each may take up to its memory limit). Nothing else runs
# beside this suite.
# The targets with the most executions start first (a long one started last
# would run on alone); the result lines keep the manifest's order.
jobs=$(nproc); [ "$jobs" -gt 8 ] && jobs=8
grep -v '^[[:space:]]*$' "$build/fuzz/targets.txt" | sort -s -k2,2nr | xargs -P "$jobs" -L 1 bash -c 'run_target "$@"' _ || true
status=0
while read -r name _; do
  [ -n "$name" ] || continue
  if [ -f "$runs_dir/$name.result" ]; then
    cat "$runs_dir/$name.result"
    grep -q ' ok$' "$runs_dir/$name.result" || status=1
  else
    printf '%-22s did not run  FAILED\n' "$name"
    status=1
  fi
done <"$build/fuzz/targets.txt"
exit $status
