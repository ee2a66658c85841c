#!/usr/bin/env bash
# The board's benchmarks, every figure on a plain line: proofs alone; submissions over HTTP
# on loopback with SQLite and with PostgreSQL (wrk at full load, then a fixed rate of half of
# it); board reads over 100,000 entries; and the board killed under load.
# Usage: run.sh [BUILD_DIR] (default build/release, made a Release build when missing).
# The server runs on BOARD_BENCH_SERVER_CORES (default 0-3), the load on BOARD_BENCH_LOAD_CORES
# (default 4-7), the reads' server on BOARD_BENCH_READ_CORES (default 0-1); on a machine of fewer
# than 8 cores, the first half serves and the rest loads. The PostgreSQL server runs on
# BOARD_BENCH_DATABASE_CORES (default 8-11 on a machine of 12 cores or more, else the load's: never
# the server's, whose share of the proof-alone rate is what is measured).
# BOARD_BENCH_SECONDS (default 10) is each load's length.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/release}
seconds=${BOARD_BENCH_SECONDS:-10}
cores=$(nproc --all)
if [ "$cores" -ge 8 ]; then
  server_cores=${BOARD_BENCH_SERVER_CORES:-0-3}
  load_cores=${BOARD_BENCH_LOAD_CORES:-4-7}
  read_cores=${BOARD_BENCH_READ_CORES:-0-1}
else
  half=$((cores / 2 > 0 ? cores / 2 : 1))
  server_cores=${BOARD_BENCH_SERVER_CORES:-0-$((half - 1))}
  load_cores=${BOARD_BENCH_LOAD_CORES:-$((half < cores ? half : 0))-$((cores - 1))}
  read_cores=${BOARD_BENCH_READ_CORES:-$server_cores}
fi
if [ "$cores" -ge 12 ]; then
  database_cores=${BOARD_BENCH_DATABASE_CORES:-8-11}
else
  database_cores=${BOARD_BENCH_DATABASE_CORES:-$load_cores}
fi
command -v wrk >/dev/null || { echo "run.sh: wrk is missing (Debian package wrk)" >&2; exit 1; }

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$build/CMakeCache.txt" ||
  { echo "run.sh: $build is not a Release build" >&2; exit 1; }
# The PostgreSQL runs use the tests' private server: a build made without the tests gets them.
grep -q '^TEGULARIS_TESTS:BOOL=OFF$' "$build/CMakeCache.txt" && cmake -S "$root" -B "$build" -DTEGULARIS_TESTS=ON >/dev/null
cmake --build "$build" -j8 --target tegularis-board board_bench postgres_test_serve >/dev/null
board="$build/board/tegularis-board"
bench="$build/bench/board/board_bench"
serve="$build/tests/postgres/postgres_test_serve"

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Starts the board on CORES with the store options that follow; sets $port and $board_pid.
start_board() {
  local cores=$1
  shift
  local out="$work/board.$RANDOM"
  taskset -c "$cores" "$board" --listen 127.0.0.1:0 --rate 1000000 --per-address 1024 "$@" >"$out" &
  board_pid=$!
  pids+=("$board_pid")
  for _ in $(seq 100); do
    port=$(sed -n 's|^listening on http://127.0.0.1:\([0-9]*\)/$|\1|p' "$out")
    [ -n "$port" ] && return 0
    sleep 0.05
  done
  echo "run.sh: the board did not start" >&2
  exit 1
}
stop_board() {
  kill "$board_pid"
  wait "$board_pid" || true
}

server_threads=$(taskset -c "$server_cores" nproc)
read_threads=$(taskset -c "$read_cores" nproc)
load_threads=$(taskset -c "$load_cores" nproc)  # wrk's threads, one a core of the load's
if [ "$load_threads" -gt 8 ]; then load_threads=8; fi  # submit.lua's most
first_core=${server_cores%%[,-]*}
echo "board benchmarks: server on cores $server_cores ($server_threads), load on cores $load_cores, reads' server on cores $read_cores ($read_threads); ${seconds} s a load"

line=$(taskset -c "$first_core" "$bench" prove "$seconds" 1)
echo "$line (core $first_core)"
line=$(taskset -c "$server_cores" "$bench" prove "$seconds" "$server_threads")
echo "$line (cores $server_cores)"
proof_rate=$(sed -n 's/.*, \([0-9]*\) runs a second$/\1/p' <<<"$line")

# A fresh store for each board, in $store_arg: a folder, or a new database on the benchmark's
# own PostgreSQL server.
next_store() {
  if [ "$backend" = --data ]; then
    store_arg=$(mktemp -d -p "$work")
  else
    echo new >&"${postgres[1]}"
    read -r store_arg <&"${postgres[0]}"
  fi
}

# Full load with wrk (32 connections, then 256), then half of what 256 got accepted at a fixed
# rate, each on a fresh board.
submissions() {
  local name=$1 accepted connections
  for connections in 32 256; do
    # The proof-alone rate again, just before: this machine's speed drifts from minute to minute.
    proof_rate=$(taskset -c "$server_cores" "$bench" prove 5 "$server_threads" | sed -n 's/.*, \([0-9]*\) runs a second$/\1/p')
    next_store
    start_board "$server_cores" "$backend" "$store_arg"
    line=$(taskset -c "$load_cores" wrk -t"$load_threads" -c"$connections" -d"${seconds}s" -s "$root/bench/board/submit.lua" \
             "http://127.0.0.1:$port" -- "$root/routes" | tail -n 1)
    stop_board
    accepted=$(sed -n 's/.*accepted \([0-9]*\) a second.*/\1/p' <<<"$line")
    echo "submissions, $name, wrk $load_threads threads $connections connections: $line"
    awk -v a="$accepted" -v p="$proof_rate" -v n="$name" -v c="$connections" \
      'BEGIN { printf "submissions, %s, %d connections: accepted %.0f%% of the proof-alone rate on the same cores, %d a second just before (target 70%%)\n", n, c, 100 * a / p, p }'
  done
  next_store
  start_board "$server_cores" "$backend" "$store_arg"
  line=$(taskset -c "$load_cores" "$bench" pace 127.0.0.1 "$port" $((accepted / 2)) "$seconds" 128 || true)
  echo "submissions, $name, half load: $line (p99 target 50 ms)"
  stop_board
}

backend=--data
submissions SQLite

# PostgreSQL: a private server of the benchmark's own, on cores of its own (a board's database
# is another service, often on another machine), every commit flushed.
echo "submissions, PostgreSQL: the database server on cores $database_cores"
coproc postgres { taskset -c "$database_cores" "$serve" --durable; }
pids+=("$postgres_PID")
read -r first_url <&"${postgres[0]}"
case $first_url in postgresql://*) ;; *) echo "run.sh: no PostgreSQL server: $first_url" >&2; exit 1 ;; esac
backend=--database
submissions PostgreSQL
postgres_in=${postgres[1]}
exec {postgres_in}>&-  # the end of its input stops the server
wait "$postgres_PID" || true

# Reads: 100,000 entries put on a board straight through the store, then every goal's page read.
data=$(mktemp -d -p "$work")
echo "reads: $("$bench" fill --data "$data" 100000)"
start_board "$read_cores" --data "$data"
line=$(taskset -c "$load_cores" wrk -t"$load_threads" -c32 -d"${seconds}s" -s "$root/bench/board/reads.lua" "http://127.0.0.1:$port" | tail -n 1)
echo "reads, GET /api/goals/N (by score and by time, 20 rows), SQLite, 100,000 entries: $line (targets 20,000 a second, p99 10 ms)"
awk '/^(VmHWM|RssAnon|RssFile):/ { printf "%s%s %.1f MiB", (n++ ? ", " : "reads, the server'"'"'s memory: "), $1, $2 / 1024 } END { print "" }' "/proc/$board_pid/status"
stop_board

taskset -c "$server_cores" python3 "$root/bench/board/kill_trial.py" "$board" "$root/routes" "$serve"
