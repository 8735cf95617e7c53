#!/usr/bin/env bash
# Builds duZeror and runs every test, stopping at the first failure:
#   1. release build: GoogleTest (number core against GMP, embedded
#      interpreter), the tcltest suites through tclsh, the module's exports,
#      valgrind memcheck of the GoogleTest binaries, the install, the
#      manual page, and the example script;
#   2. the same suites built with AddressSanitizer and UBSan (optimised, no
#      assertions, so that broken preconditions run their release paths);
#   3. the libFuzzer target (clang) for a bounded time, sanitizers on.
# FUZZ_SECONDS sets the fuzzing time (default 60; 0 skips the fuzzer).
set -euo pipefail
cd "$(dirname "$0")"

jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 4 ] && jobs=4
fuzz_seconds=${FUZZ_SECONDS:-60}
# Every test must run here: a missing package is a failure, not a skip.
export DUZEROR_NO_SKIP=1

echo "== 1. release build and tests"
cmake -S . -B out -DCMAKE_BUILD_TYPE=Release
cmake --build out -j "$jobs"
ctest --test-dir out --output-on-failure
# The README's example command, so that it keeps working.
cmake --build out --target example

echo "== 2. sanitizer build (address, undefined) and tests"
cmake -S . -B out-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDUZEROR_SANITIZE=ON -DDUZEROR_BENCH=OFF
cmake --build out-asan -j "$jobs"
ctest --test-dir out-asan --output-on-failure

if [ "$fuzz_seconds" -gt 0 ]; then
  echo "== 3. fuzzing zorbe for ${fuzz_seconds}s"
  CC=clang CXX=clang++ cmake -S . -B out-fuzz -DCMAKE_BUILD_TYPE=Debug \
    -DDUZEROR_FUZZ=ON -DDUZEROR_TESTS=OFF -DDUZEROR_BENCH=OFF
  cmake --build out-fuzz -j "$jobs" --target zorbe_fuzz
  rm -rf out-fuzz/artifacts && mkdir -p out-fuzz/artifacts out-fuzz/corpus
  if ! out-fuzz/fuzz/zorbe_fuzz -max_total_time="$fuzz_seconds" -max_len=3200 \
        -dict=fuzz/zorbe.dict -artifact_prefix=out-fuzz/artifacts/ \
        -print_final_stats=1 out-fuzz/corpus fuzz/corpus 2>out-fuzz/fuzz.log; then
    tail -n 60 out-fuzz/fuzz.log
    for f in out-fuzz/artifacts/*; do
      [ -f "$f" ] || continue
      echo "crashing input $f:"
      od -A d -c "$f" | head -n 40
    done
    exit 1
  fi
  grep -E '^stat::number_of_executed_units|^Done' out-fuzz/fuzz.log || true
fi

echo "== all tests passed"
