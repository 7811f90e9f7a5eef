#!/usr/bin/env bash
# One command for the sanitizer runs: ASan+UBSan over the unit and game tests, TSan over the threaded ones
# (only the threaded test programs are built for TSan).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs" --target test_leaderboard test_server test_threads
ctest --preset tsan -j "$jobs"
