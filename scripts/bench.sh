#!/usr/bin/env bash
# Sets up the machine, builds the benchmark program and runs its gated benchmarks, three times
# each: every gated figure is printed with the median of its runs, their spread and its goal, and
# the command fails when a median is above its goal or a benchmark could not measure. Extra
# arguments go to the program (--benchmark_repetitions=5, --benchmark_filter=Import). The gates
# of what a display changes run twice: offscreen, then on an X server of their own. Timings on
# a machine shared with other work are noise: CI does not run this.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/setup.sh"
# The benchmarks are timed in the normal build (the sanitizer build has none).
LUMORA_SANITIZE=0 bash "$root/scripts/build.sh" lumora_bench
build=${LUMORA_BUILD_DIR:-$root/build}
runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime"
trap 'rm -rf "$runtime"' EXIT
# Offscreen, then the gates of what a display changes again on an X server of the program's own.
status=0
"$build/bench/lumora_bench" --lumora_gates "$@" || status=1
"$build/bench/lumora_bench" --lumora_gates --lumora_x11 "$@" || status=1
exit $status
