#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (the "fuzz" preset) and runs each for a fixed time on seeds of
# the protocol's own messages. Exits non-zero as soon as a fuzzer finds a crash.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${TESSARO_FUZZ_SECONDS:-20}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzzers -j "$(nproc)"
out=build/fuzz/fuzz-runs
mkdir -p "$out"
seed() { # seed NAME TEXT...
  local dir="$out/corpus/$1"; shift
  mkdir -p "$dir"
  local i=0
  for text in "$@"; do printf '%s' "$text" >"$dir/seed$i"; i=$((i + 1)); done
}
seed fuzz_table $'\x01alpha7-120-35,5-Android-beta9-90-40,25-IOS-' $'\x00%null%' $'\x01a-1-NaN-b-'
seed fuzz_exchange $'\x03\x05\x031,0\x20alpha7-120-35,5-Android-%end%' $'\x00\x00\x031,5\xff'
seed fuzz_numbers '35,5' ' -1.25e2 ' '2147483647' '1e39' 'NaN' '0.0001'
seed fuzz_request 'vs' 'z-runner01-412-87,25-Android-null-' 'z-runner01-412-1,234568E+06-IOS-17-s'
status=0
for name in fuzz_table fuzz_exchange fuzz_numbers fuzz_request; do
  echo "== $name (${seconds}s)"
  if ! build/fuzz/fuzz/$name -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
      -artifact_prefix="$out/$name-" "$out/corpus/$name" >"$out/$name.log" 2>&1; then
    echo "$name found a crash; see $out/$name.log" >&2
    tail -n 40 "$out/$name.log" >&2
    status=1
  else
    grep -E "stat::number_of_executed_units|Done" "$out/$name.log" | head -n 2
  fi
done
exit $status
