#!/usr/bin/env bash
# The score server's benchmark beside its reference, in one run: starts a Redis with every write
# fsynced (appendfsync always) and runs redis-benchmark -t zadd -c 200 against it (persistent
# connections, then a new connection per request), starts a throwaway PostgreSQL cluster, then runs
# bench_server: SQLite, PostgreSQL with 1, 2 and 4 instances, and the same load generator against the
# same Redis. Everything listens on loopback or a private socket and is stopped at the end. Extra
# arguments go to bench_server (for example --benchmark_filter=Postgres). The machine's load is printed
# before and after. A reference run whose ZADDs Redis did not all take, or a bench_server benchmark that
# failed, fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --bench
cmake --preset default >/dev/null
cmake --build --preset default --target bench_server >/dev/null

work=$(mktemp -d /tmp/tessaro-bench.XXXXXX)
chmod 755 "$work"
redis_pid=""
pg_bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
as_postgres() { # PostgreSQL refuses to run as root
  if [ "$(id -u)" -eq 0 ]; then runuser -u nobody -- "$@"; else "$@"; fi
}
cleanup() {
  [ -n "$redis_pid" ] && kill "$redis_pid" 2>/dev/null && wait "$redis_pid" 2>/dev/null || true
  [ -f "$work/pg/data/postmaster.pid" ] && as_postgres "$pg_bin/pg_ctl" -D "$work/pg/data" -m fast -w stop >/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

port=46379
while (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; do port=$((port + 1)); done
redis-server --bind 127.0.0.1 --port "$port" --dir "$work" --appendonly yes --appendfsync always --save "" \
  --logfile "$work/redis.log" &
redis_pid=$!
for _ in $(seq 100); do redis-cli -p "$port" ping 2>/dev/null | grep -q PONG && break; sleep 0.1; done

mkdir "$work/pg"
[ "$(id -u)" -eq 0 ] && chown nobody "$work/pg"
as_postgres "$pg_bin/initdb" -D "$work/pg/data" -U tessaro -A trust -E UTF8 --locale=C --no-instructions >/dev/null
as_postgres "$pg_bin/pg_ctl" -D "$work/pg/data" -l "$work/pg/postgres.log" -w \
  -o "-c listen_addresses='' -k $work/pg -p 5432 -c max_connections=100" start >/dev/null

# redis-benchmark ZADDs and what Redis says it took, checked: every call made, none refused or failed.
zadd_reference() {
  local requests=$1; shift
  redis-cli -p "$port" config resetstat >/dev/null
  redis-benchmark -h 127.0.0.1 -p "$port" -t zadd -c 200 -n "$requests" --csv "$@"
  local stats
  stats=$(redis-cli -p "$port" info commandstats | tr -d '\r' | grep '^cmdstat_zadd:' || true)
  if ! grep -q "calls=$requests,.*rejected_calls=0,failed_calls=0" <<<"$stats"; then
    echo "redis-benchmark: Redis did not take its $requests ZADDs: ${stats:-no ZADD at all}" >&2
    exit 1
  fi
}

echo "== load: $(uptime)"
echo "== reference: redis-benchmark -t zadd -c 200, Redis $(redis-server --version | cut -d' ' -f3) with appendfsync always"
echo "   (persistent connections, then -k 0: a new connection per request)"
zadd_reference 200000
zadd_reference 50000 -k 0
echo "== bench_server ($(nproc) cores)"
TESSARO_BENCH_REDIS_PORT=$port TESSARO_BENCH_POSTGRES="postgresql://tessaro@/postgres?host=$work/pg&port=5432" \
  build/default/bench/bench_server "$@"
echo "== load: $(uptime)"
