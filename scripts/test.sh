#!/usr/bin/env bash
# Builds everything and runs the whole test suite: the threaded and network tests under ThreadSanitizer
# and AddressSanitizer first, then every test of the default build (its ctest summary ends the output).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=$(nproc)
if [ "${TESSARO_SKIP_SANITIZERS:-0}" != "1" ]; then
  scripts/sanitizers.sh
fi
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"
