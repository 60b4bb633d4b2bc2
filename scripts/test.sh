#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test, headless.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"

export QT_QPA_PLATFORM=offscreen
runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime"
trap 'rm -rf "$runtime"' EXIT

cd "${LUMORA_BUILD_DIR:-$root/build}"
ctest --output-on-failure --timeout 300 --parallel "${LUMORA_JOBS:-$(nproc)}" "$@"
