#!/usr/bin/env bash
# Runs the record database reader's libFuzzer target (clang, AddressSanitizer
# and UndefinedBehaviorSanitizer) for a fixed number of runs over the seed
# corpus the database tests wrote, in a build folder of its own.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
main="${BUILD_DIR:-$root/build}"
build="$main-dbfuzz"
flags="-fsanitize=fuzzer-no-link,address,undefined"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DFUZZ=ON \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DBUILD_PICTORN=OFF -DBUILD_FLASHFERRY=OFF -DBUILD_HANDSIGHT=OFF -DBUILD_BENCHMARKS=OFF \
    -DWAYLINE_ONLY="Src/Platform;Src/Platform/Services;Src/Platform/Streams;Src/Platform/Files;Src/Platform/Database" >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target wayline_database_fuzz >/dev/null
seeds="$main/wayline/Src/Platform/Database/tests/db_fuzz_corpus"
corpus="$(mktemp -d)"
trap 'rm -rf "$corpus"' EXIT
if [ -d "$seeds" ]; then cp "$seeds"/* "$corpus"/; fi
export UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1 ${UBSAN_OPTIONS:-}"
"$build/wayline/Src/Platform/Database/tests/wayline_database_fuzz" -runs=10000 -max_len=8192 -timeout=60 \
  -seed=31 -artifact_prefix="$build/" "$corpus" 2>&1 | tail -3
