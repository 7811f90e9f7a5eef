#!/usr/bin/env bash
# One command for the sanitizer runs: ASan+UBSan over the whole suite's fast tests, TSan over the threaded ones.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
for preset in asan tsan; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
