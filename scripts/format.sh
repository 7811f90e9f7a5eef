#!/usr/bin/env bash
# Checks that every C++ file of the tree matches .clang-format (--fix rewrites them instead).
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.hpp' '*.h' '*.c')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
if ! clang-format --dry-run --Werror "${files[@]}" 2>/tmp/tessaro-format.$$; then
  grep -E '^[^ ].*: (error|warning):' /tmp/tessaro-format.$$ | cut -d: -f1 | sort -u | sed 's/^/not formatted: /' >&2
  rm -f /tmp/tessaro-format.$$
  echo "run scripts/format.sh --fix" >&2
  exit 1
fi
rm -f /tmp/tessaro-format.$$
echo "formatting: ${#files[@]} files match .clang-format"
