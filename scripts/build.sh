#!/usr/bin/env bash
# Configures (once) and builds with Ninja: into build/, or with LUMORA_SANITIZE=1 with clang 14 and
# the address and undefined-behaviour sanitizers into build-asan/. Builds the whole tree, or only
# the targets named as arguments (scripts/run.sh: lumora_programs; scripts/bench.sh: lumora_bench).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
if [[ "${LUMORA_SANITIZE:-0}" == 1 ]]; then
  build=${LUMORA_BUILD_DIR:-$root/build-asan}
  # Every finding stops the program; -O1 and line tables keep the build fast and the stacks exact.
  flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -O1 -gline-tables-only -DNDEBUG"
  if [[ ! -f "$build/build.ninja" ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Sanitize \
      -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
      -DCMAKE_C_FLAGS_SANITIZE="$flags" -DCMAKE_CXX_FLAGS_SANITIZE="$flags" \
      -DCMAKE_EXE_LINKER_FLAGS_SANITIZE="-fsanitize=address,undefined" \
      -DLUMORA_BUILD_BENCH=OFF
  fi
else
  build=${LUMORA_BUILD_DIR:-$root/build}
  if [[ ! -f "$build/build.ninja" ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  fi
fi
# LUMORA_WERROR=ON (scripts/test.sh, so CI) stops the build at any compiler warning; left unset
# (scripts/run.sh, the README's run command) a warning never stops a user's build.
werror=${LUMORA_WERROR:-OFF}
if ! grep -qx "LUMORA_WERROR:BOOL=$werror" "$build/CMakeCache.txt"; then
  cmake "$build" -DLUMORA_WERROR="$werror" >/dev/null
fi
targets=()
for target in "$@"; do
  targets+=(--target "$target")
done
cmake --build "$build" --parallel "${LUMORA_JOBS:-$(nproc)}" "${targets[@]}"
