# The test times of an earlier run, so that a fresh build folder's CTest
# starts its longest tests first (left to the end they would run alone while
# the other cores wait). A folder that has run keeps its own times.
# seed_test_costs BUILD NAME: scripts/test.d/costs/NAME.txt into BUILD.
seed_test_costs() {
  local build="$1" seed
  seed="$(dirname "${BASH_SOURCE[0]}")/../costs/$2.txt"
  [ -f "$seed" ] || return 0
  [ -f "$build/Testing/Temporary/CTestCostData.txt" ] && return 0
  mkdir -p "$build/Testing/Temporary"
  cp "$seed" "$build/Testing/Temporary/CTestCostData.txt"
}
