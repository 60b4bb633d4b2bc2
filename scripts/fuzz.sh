#!/usr/bin/env bash
# Builds a libFuzzer target with clang 14 (address and undefined-behaviour sanitizers) in
# build-fuzz/, then fuzzes for a while starting from the seed corpus. The target is "archive"
# (the property-list reader and the archive's value readers, the default) or "project" (whole
# projects read, drawn and written again) or "formats" (the format databases' readers and the
# dictionary forms of papers and labels), chosen with LUMORA_FUZZ_TARGET. New findings land in
# build-fuzz/findings-<target>; copy a crashing input into tests/fuzz/corpus/<target>/ once it
# is fixed, so that every build replays it.
#   [LUMORA_FUZZ_TARGET=project|formats] scripts/fuzz.sh [seconds, default 60] [extra libFuzzer options...]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-60}
shift || true
build="$root/build-fuzz"
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -g"
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DLUMORA_BUILD_BENCH=OFF >/dev/null
target=${LUMORA_FUZZ_TARGET:-archive}
cmake --build "$build" --target "fuzz_$target"
mkdir -p "$build/findings-$target" "$build/corpus-$target"
export ASAN_OPTIONS=detect_leaks=0
"$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
  -artifact_prefix="$build/findings-$target/" "$build/corpus-$target" "$root/tests/fuzz/corpus/$target" "$@"
