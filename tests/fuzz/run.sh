#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each for a bounded time on its seed corpus.
# Usage: tests/fuzz/run.sh [SECONDS_PER_TARGET] (default 60). A finding fails the run; its input is written to
# build-fuzz/findings/ and belongs, once fixed, in tests/fuzz/<target>/corpus as a regression case.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
targets=(script png heightmap)

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORV_FUZZ=ON > /dev/null
cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

mkdir -p build-fuzz/findings
status=0
for target in "${targets[@]}"; do
  # New inputs go to a scratch corpus; the committed seeds stay as they are.
  work=build-fuzz/corpus/$target
  mkdir -p "$work"
  echo "fuzzing $target for ${seconds}s"
  # Huge allocations return null as in a normal build (libraries like SDL check for that); ours would throw.
  if ! ASAN_OPTIONS="allocator_may_return_null=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}" \
      build-fuzz/tests/fuzz/fuzz_$target -max_total_time="$seconds" -close_fd_mask=2 -print_final_stats=1 \
      -artifact_prefix="build-fuzz/findings/$target-" "$work" "tests/fuzz/$target/corpus" \
      > "build-fuzz/$target.log" 2>&1; then
    echo "FAIL: fuzz_$target found a fault:"
    tail -n 60 "build-fuzz/$target.log"
    status=1
  else
    grep -E 'stat::number_of_executed_units|stat::peak_rss_mb' "build-fuzz/$target.log" | tr '\n' ' '
    echo
  fi
done
exit $status
