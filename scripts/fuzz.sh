#!/usr/bin/env bash
# Builds a libFuzzer target with clang 14 (address and undefined-behaviour sanitizers) in
# build-fuzz/, then fuzzes for a while starting from the seed corpus. The target is "archive"
# (the property-list reader and the archive's value readers, the default) or "project" (whole
# projects read, drawn and written again) or "formats" (the format databases' readers and the
# dictionary forms of papers and labels) or "photoquill" (Shotwell library databases read by
# Photoquill) or "safeplist" (the tolerant property-list reader) or "music_library" (music
# library XML files) or "audio_tags" (audio files read for their tags and lyrics), chosen with LUMORA_FUZZ_TARGET. New findings land in
# build-fuzz/findings-<target>; copy a crashing input into tests/fuzz/corpus/<target>/ once it
# is fixed, so that every build replays it.
#
# LUMORA_FUZZ_LIBPLIST=1 builds in build-fuzz-plist/ instead, with libplist compiled from
# Debian's source package (fetched here with apt-get source through a private apt
# configuration whose deb-src entries come from the machine's own apt sources) under the same sanitizers and coverage, so the fuzzer sees inside the parser.
#   [LUMORA_FUZZ_TARGET=project|formats|photoquill|safeplist|music_library|audio_tags] [LUMORA_FUZZ_LIBPLIST=1] scripts/fuzz.sh [seconds, default 60] [libFuzzer options...]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-60}
shift || true
build="$root/build-fuzz"
plist_option=()
if [ "${LUMORA_FUZZ_LIBPLIST:-0}" = 1 ]; then
  build="$root/build-fuzz-plist"
  plist="$build/libplist-source"
  if [ ! -d "$plist/src" ]; then
    apt_dir="$build/apt"
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$build/libplist-download"
    version=$(dpkg-query -W -f='${source:Version}' libplist3 2>/dev/null || true)
    # The repositories the machine's own apt sources name, as source repositories.
    bash "$root/scripts/apt-deb-src-lines.sh" >"$apt_dir/sources.list"
    if [ ! -s "$apt_dir/sources.list" ]; then
      echo "fuzz.sh: no package repository in the apt sources to fetch libplist's source from" >&2
      exit 1
    fi
    apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
      -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o APT::Sandbox::User=root)
    # A repository that publishes no sources fails its part of the update; the others serve.
    apt-get "${apt_options[@]}" update >/dev/null ||
      echo "fuzz.sh: some source indexes could not be fetched; trying the others" >&2
    (cd "$build/libplist-download" &&
      apt-get "${apt_options[@]}" source --download-only "libplist${version:+=$version}" >/dev/null &&
      dpkg-source -x --no-check libplist_*.dsc "$plist" >/dev/null)
  fi
  plist_option=(-DLUMORA_LIBPLIST_SOURCE="$plist")
fi
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -g"
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DLUMORA_BUILD_BENCH=OFF "${plist_option[@]}" >/dev/null
target=${LUMORA_FUZZ_TARGET:-archive}
cmake --build "$build" --target "fuzz_$target" --parallel "${LUMORA_JOBS:-4}"
mkdir -p "$build/findings-$target" "$build/corpus-$target"
# Damaged input may ask for huge allocations: the readers must cope with a failed one, so the
# allocator answers null instead of stopping the run.
export ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1
"$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=4096 \
  -artifact_prefix="$build/findings-$target/" "$build/corpus-$target" "$root/tests/fuzz/corpus/$target" "$@"
