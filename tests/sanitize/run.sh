#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/, runs the test suite
# with it and then the show itself for 20 s under Xvfb; any sanitizer report fails the run.
# Usage: tests/sanitize/run.sh (after scripts/setup.sh has built the data folder).
set -euo pipefail
cd "$(dirname "$0")/../.."
repo=$PWD
show_seconds=20

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORV_SANITIZE=ON > /dev/null
cmake --build build-asan -j "$(nproc)"

# Memory errors and undefined behaviour fail everywhere. Leaks are checked in the show run, where everything
# built at start-up stays reachable until exit; test fixtures build show objects that by design are never freed.
# Mesa's JIT (LLVM, inside the GL driver) frees with a mismatched operator delete when it compiles the GLSL
# programs; that check cannot be narrowed to one library, so it is off.
export ASAN_OPTIONS="detect_leaks=0:verify_asan_link_order=0:alloc_dealloc_mismatch=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export ZORV_TIME_SCALE=5  # sanitized frames take several times longer; timing bounds in tests stretch by this
cd build-asan
xvfb-run -a -s "-screen 0 1024x768x24 -noreset" ctest --output-on-failure -j "$(nproc)"
cd "$repo"
# Leaks that system libraries leave at exit are suppressed by library name; the preload keeps the GL driver
# mapped so its leaks carry its name.
ASAN_OPTIONS="detect_leaks=1:verify_asan_link_order=0:alloc_dealloc_mismatch=0" \
LSAN_OPTIONS="suppressions=$repo/tests/sanitize/lsan.supp:print_suppressions=0" \
LD_PRELOAD="$repo/build-asan/tests/libkeep_modules.so" \
  xvfb-run -a -s "-screen 0 1024x768x24 -noreset" tests/sanitize/show_run.sh build-asan/zorv "$show_seconds"
