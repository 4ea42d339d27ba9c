# Sourced by the demonstrations: a command that fails (a test program
# failing, a pipeline whose grep finds none of the lines it shows) marks its
# step failed, and the demonstration goes on with the next step. A step is a
# block of the script under a comment at the start of a line; its name is
# the first line of that comment (with the first line of the last indented
# comment above the failing command, where the block has one). Without the
# shared data folder a step that fails is named as skipped instead.
# demo_end names every failed step and gives the demonstration's exit
# status.
set -uo pipefail
demo_script="$(realpath "$0")"
demo_failed=()
demo_step_name() {
  awk -v at="$1" '
    NR > at { exit }
    /^# / { if (!in_comment) { name = substr($0, 3); line = NR; inner = "" } in_comment = 1; next }
    /^ +# / { if (!in_inner) { inner = $0; sub(/^ +# /, "", inner) } in_inner = 1; next }
    /^(else|elif|fi)/ { inner = "" }
    { in_comment = 0; in_inner = 0 }
    END { print line "|" name (inner != "" ? " ... " inner : "") }' "$demo_script"
}
demo_step_failed() {
  local name seen line
  name="$(demo_step_name "$1")"
  line="${name%%|*}"
  name="${name#*|} (the step at line $line, failing at line $1)"
  for seen in "${demo_failed[@]}" "${demo_skipped[@]}"; do
    case "$seen" in *"(the step at line $line,"*) return ;; esac
  done
  if [ -n "$demo_missing_data" ]; then
    demo_skipped+=("$name")
    echo "this step is skipped (it needs $demo_missing_data): $name" >&2
  else
    demo_failed+=("$name")
    echo "this step failed: $name" >&2
  fi
}
# A test program the step runs is not built: the step fails.
demo_missing() {
  echo "$1"
  return 1
}
# The shared data folders the build was configured with (the OpenStreetMap
# extracts, the NMEA logs): without them the steps over the real maps and
# logs cannot run, and a step that fails is counted as skipped.
demo_missing_data=""
demo_skipped=()
demo_shared_data() {
  local dir
  for dir in "$@"; do
    if [ ! -d "$dir" ]; then demo_missing_data="${demo_missing_data:+$demo_missing_data and }$dir"; fi
  done
  if [ -n "$demo_missing_data" ]; then
    echo "the shared data folder is missing ($demo_missing_data): the steps that need it are skipped"
  fi
}
trap 'demo_step_failed $LINENO' ERR
demo_end() {
  trap - ERR
  for name in "${demo_skipped[@]}"; do echo "demo step skipped (no shared data): $name"; done
  if [ ${#demo_failed[@]} -eq 0 ]; then return 0; fi
  echo "=== the steps that failed ==="
  for name in "${demo_failed[@]}"; do echo "demo step failed: $name"; done
  return 1
}
