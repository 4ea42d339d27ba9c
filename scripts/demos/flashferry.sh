#!/usr/bin/env bash
# flashferry downloads a generated firmware set into a simulated modem that
# answers on a pseudo-terminal; the program sees it as /dev/ttyACM0 inside a
# private mount namespace.
source "$(dirname "$0")/lib/steps.sh"
build="${BUILD_DIR:?BUILD_DIR must name the build folder}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/flashferry/tests/flashferry_demo_modem" \
  --program "$build/flashferry/flashferry" --dir "$work"
demo_end
