#!/usr/bin/env bash
# Builds everything and runs the whole test suite: the sanitizer runs (ASan+UBSan over the unit and game
# tests, TSan over the threaded ones), a short run of each fuzzer, then every test of the default build
# (its ctest summary ends the output). The formatting check runs first. TESSARO_QUICK=1 skips the
# sanitizer and fuzzer runs. PostgreSQL is installed by deps.sh, so the score server's PostgreSQL tests
# fail here rather than skip when no cluster can be started.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
export TESSARO_REQUIRE_POSTGRES=1
scripts/format.sh
jobs=$(nproc)
if [ "${TESSARO_QUICK:-0}" != "1" ]; then
  scripts/sanitizers.sh
  TESSARO_FUZZ_SECONDS=${TESSARO_FUZZ_SECONDS:-10} scripts/fuzz.sh
fi
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"
