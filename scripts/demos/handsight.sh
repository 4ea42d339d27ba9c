#!/usr/bin/env bash
# The gesture client over the fake gesture module: a few hundred preview
# frames in, detections and the measured frame rate out.
source "$(dirname "$0")/lib/steps.sh"
build="${BUILD_DIR:?BUILD_DIR must name the build folder}"
demo="$build/handsight/demo/handsight_demo"
if [ ! -x "$demo" ]; then
  demo_missing "handsight demo not built ($demo)"
  exit 1
fi
export ANDROID_HW_MODULE_DIR="$build/handsight/fake_hal/good"
export ANDROID_LOG_FILE="${ANDROID_LOG_FILE:-$build/handsight-demo.log}"
"$demo" 300 8000
demo_end
