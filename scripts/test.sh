#!/usr/bin/env bash
# Sets up the machine, builds everything (a compiler warning stops the build) and runs every
# test, headless. With LUMORA_SANITIZE=1 the build is the clang address and undefined-behaviour
# sanitizer build in build-asan/, and the first finding stops the test that made it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/setup.sh"
# CI's gcc build prints no compiler warning: any warning fails it. The clang sanitizer build
# shows its warnings without failing (LUMORA_WERROR=ON makes them fatal there too).
if [[ "${LUMORA_SANITIZE:-0}" == 1 ]]; then
  LUMORA_WERROR=${LUMORA_WERROR:-OFF} bash "$root/scripts/build.sh"
else
  LUMORA_WERROR=${LUMORA_WERROR:-ON} bash "$root/scripts/build.sh"
fi

export QT_QPA_PLATFORM=offscreen
runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime"
trap 'rm -rf "$runtime"' EXIT

build=${LUMORA_BUILD_DIR:-$root/build}
if [[ "${LUMORA_SANITIZE:-0}" == 1 ]]; then
  build=${LUMORA_BUILD_DIR:-$root/build-asan}
  # allocator_may_return_null: an allocation no machine can give (a size declared by damaged
  # data) fails as it does without the sanitizer, and the readers take that as damaged data.
  # intercept_tls_get_addr=0: clang 14's runtime takes a thread-local block that happens to start
  # 16 bytes into a page for one with the header glibc dropped in 2.25, and reads the two words
  # before it as the block's bounds; the leak check's tracer then crashes now and again at exit
  # ("Tracer caught signal 11"), after a test has passed. glibc makes those blocks with malloc,
  # so the leak check still sees what they point to.
  export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:allocator_may_return_null=1:strict_string_checks=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
  # What the system's libraries keep past the end (scripts/lsan-suppressions.txt) is not ours.
  export LSAN_OPTIONS="suppressions=$root/scripts/lsan-suppressions.txt"
fi
cd "$build"
ctest --output-on-failure --timeout 300 --parallel "${LUMORA_JOBS:-$(nproc)}" "$@"
