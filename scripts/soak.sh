#!/usr/bin/env bash
# Soak run: GAMES headless autopilot games (default 10000) in one tessaro process, with the store on disk
# in a fresh data directory, printing the process's resident memory, open file descriptors and threads
# at the first game and every 1,000 games (TESSARO_SOAK_EVERY). Not part of the test command.
#   scripts/soak.sh [GAMES] [tessaro options...]
# The leaderboard points at a closed local port unless the options name a --server.
set -euo pipefail
cd "$(dirname "$0")/.."
games=${1:-10000}
[ $# -gt 0 ] && shift
every=${TESSARO_SOAK_EVERY:-1000}
cmake --preset default >/dev/null
cmake --build --preset default --target tessaro -j "$(nproc)" >/dev/null

work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkfifo "$work/lines"
build/default/apps/tessaro --headless --autopilot --games "$games" --data-dir "$work/store" \
  --server 127.0.0.1:1 "$@" >"$work/lines" 2>"$work/stderr" &
pid=$!

start=$SECONDS
sample() { # sample GAMES
  local rss threads fds store
  if [ ! -r "/proc/$pid/status" ]; then
    printf 'games %6d  (the process has ended)\n' "$1"
    return
  fi
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
  threads=$(awk '/^Threads:/ {print $2}' "/proc/$pid/status")
  fds=$(ls "/proc/$pid/fd" 2>/dev/null | wc -l)
  store=$(du -sk "$work/store" | cut -f1)
  printf 'games %6d  rss %7d kB  fds %3d  threads %3d  store %6d kB  wall %5ds\n' \
    "$1" "$rss" "$fds" "$threads" "$store" $((SECONDS - start))
}
last=0
while IFS= read -r line; do
  case "$line" in
  '{"game":'*)
    n=${line#'{"game":'}
    n=${n%%,*}
    last=$n
    if [ "$n" = 1 ] || [ $((n % every)) = 0 ]; then sample "$n"; fi
    ;;
  esac
done <"$work/lines"
status=0
wait "$pid" || status=$?
pid=
echo "finished $last games, exit status $status"
[ "$last" = "$games" ] && [ "$status" = 0 ]
