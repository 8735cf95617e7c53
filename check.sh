#!/usr/bin/env bash
# Builds duZeror and runs every test: the GoogleTest binaries, the tcltest
# suites through tclsh and the module checks.  Fails on the first failure.
set -euo pipefail
cd "$(dirname "$0")"

jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 4 ] && jobs=4

echo "== release build and tests"
cmake -S . -B out -DCMAKE_BUILD_TYPE=Release
cmake --build out -j "$jobs"
ctest --test-dir out --output-on-failure

echo "== all tests passed"
