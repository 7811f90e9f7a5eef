#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (the "fuzz" preset) and runs each for a fixed time, starting from
# its corpus kept in the repo (fuzz/corpus/<target>/: only read; what a run finds goes under
# build/fuzz/fuzz-runs). Exits non-zero as soon as a fuzzer finds a crash.
#   TESSARO_FUZZ_SECONDS=N   seconds per target (default 20)
#   scripts/fuzz.sh --minimise   after the runs, rewrites each repo corpus as the smallest set of inputs
#                                covering what the corpus and the run's finds cover. fuzz_png keeps its
#                                hand-made seeds: libpng is not instrumented, so coverage cannot tell its
#                                picture formats apart.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${TESSARO_FUZZ_SECONDS:-20}
minimise=0
[ "${1:-}" = "--minimise" ] && minimise=1
targets=(fuzz_table fuzz_exchange fuzz_numbers fuzz_request fuzz_server fuzz_input fuzz_saved_time fuzz_png
  fuzz_verify)
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzzers -j "$(nproc)"
out=build/fuzz/fuzz-runs
status=0
for name in "${targets[@]}"; do
  seeds=fuzz/corpus/$name
  finds=$out/corpus/$name
  if [ ! -d "$seeds" ]; then
    echo "$name has no corpus in $seeds" >&2
    status=1
    continue
  fi
  mkdir -p "$finds"
  echo "== $name (${seconds}s, $(ls "$seeds" | wc -l) seeds)"
  if ! build/fuzz/fuzz/$name -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
      -artifact_prefix="$out/$name-" "$finds" "$seeds" >"$out/$name.log" 2>&1; then
    echo "$name found a crash; see $out/$name.log" >&2
    tail -n 40 "$out/$name.log" >&2
    status=1
    continue
  fi
  grep -E "stat::number_of_executed_units|Done" "$out/$name.log" | head -n 2
  if [ "$minimise" = 1 ] && [ "$name" != fuzz_png ]; then
    merged=$out/merged/$name
    rm -rf "$merged" && mkdir -p "$merged"
    # Edges only, not hit counts: a tenth of the inputs for the same code reached.
    build/fuzz/fuzz/$name -merge=1 -use_counters=0 -max_len=4096 "$merged" "$seeds" "$finds" \
      >"$out/$name.merge.log" 2>&1
    rm -rf "$seeds" && mv "$merged" "$seeds"
    echo "   corpus: $(ls "$seeds" | wc -l) inputs, $(du -sb "$seeds" | cut -f1) bytes"
  fi
done
exit $status
