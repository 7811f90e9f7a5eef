#!/usr/bin/env bash
# Builds the game and runs it; extra arguments go to tessaro (for example --headless --frames 600).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target tessaro tessaro-server
exec build/default/apps/tessaro "$@"
