#!/usr/bin/env bash
# The replay tool's speed against the newest release NEWS.md names with its commit: both
# play the same seeded script of random keys from the title menu with --quiet, in turn,
# seven times each, and the medians are compared. Usage: compare.sh BUILD_DIR [PASSES]
# (BUILD_DIR a Release build without sanitizers; the release is built once from its commit
# and kept in the cache by the commit's id).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:?usage: compare.sh BUILD_DIR [PASSES]}
passes=${2:-1000000}
rounds=7
new="$build/tools/replay/tegularis-replay"
[ -x "$new" ] || { echo "compare.sh: $new is missing: build the target tegularis-replay first" >&2; exit 1; }
case $passes in '' | *[!0-9]* | 0) echo "compare.sh: PASSES must be a whole number above 0" >&2; exit 1 ;; esac

# shellcheck source-path=SCRIPTDIR source=../../scripts/lib/releases.sh
. "$root/scripts/lib/releases.sh"
read -r version commit < <(earlier_releases <"$root/NEWS.md" | awk 'NF == 2' | head -n 1) || true
[ -n "${commit:-}" ] || { echo "compare.sh: NEWS.md names no earlier release with its commit" >&2; exit 1; }

# The release's replay tool, built once as a release build from its commit.
cache="${XDG_CACHE_HOME:-$HOME/.cache}/tegularis/releases"
old="$cache/$commit/tegularis-replay"
mkdir -p "$cache"
(
  flock 9
  [ -x "$old" ] && exit 0
  echo "building tegularis-replay $version from commit $commit (once; kept in $cache/$commit)" >&2
  src=$(mktemp -d)
  trap 'rm -rf "$src"' EXIT
  git -C "$root" archive --format=tar "$commit" | tar -x -C "$src"
  if ! { cmake -S "$src" -B "$src/build" -DCMAKE_BUILD_TYPE=Release -DTEGULARIS_TESTS=OFF &&
         cmake --build "$src/build" -j4 --target tegularis-replay; } >"$src/build.log" 2>&1; then
    tail -n 40 "$src/build.log" >&2
    echo "compare.sh: building $version failed" >&2
    exit 1
  fi
  mkdir -p "${old%/*}"
  cp "$src/build/tools/replay/tegularis-replay" "$old.$$"
  mv "$old.$$" "$old"
) 9>"$cache/$commit.lock"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The script: lines of 1 to 20 passes, each key down at random with its own odds. Up and
# Down are left out: on a result screen they would reach "ゲーム終了", which ends the run
# early. A Park-Miller generator in whole numbers small enough for awk's doubles gives the
# same script with every awk.
awk -v passes="$passes" 'BEGIN {
  seed = 34; total = 0
  split("left right z x g enter esc", token, " ")
  split("30 30 25 10 2 10 3", odds, " ")
  while (total < passes) {
    seed = (seed * 16807) % 2147483647; count = 1 + seed % 20
    if (count > passes - total) count = passes - total
    line = ""
    for (k = 1; k <= 7; ++k) {
      seed = (seed * 16807) % 2147483647
      if (seed % 100 < odds[k]) line = line (line == "" ? "" : " ") token[k]
    }
    print count " " (line == "" ? "." : line)
    total += count
  }
}' >"$work/script.txt"

# Wall time of one run, in seconds; the run must play the whole script.
run_once() {
  local start end
  start=$EPOCHREALTIME
  "$1" --quiet "$work/script.txt" >"$work/last.txt" || { echo "compare.sh: $1 failed" >&2; exit 1; }
  end=$EPOCHREALTIME
  grep -q "^{\"pass\":$passes," "$work/last.txt" ||
    { echo "compare.sh: $1 ended before pass $passes: $(cut -c 1-80 "$work/last.txt")" >&2; exit 1; }
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", b - a }'
}

: >"$work/old.times"
: >"$work/new.times"
for _ in $(seq "$rounds"); do
  run_once "$old" >>"$work/old.times"
  run_once "$new" >>"$work/new.times"
done
median() { sort -g "$1" | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'; }
old_s=$(median "$work/old.times")
new_s=$(median "$work/new.times")

echo "tegularis-replay --quiet, $passes passes of random keys from the title, medians of $rounds runs in turn:"
awk -v p="$passes" -v v="$version (${commit:0:7})" -v s="$old_s" 'BEGIN { printf "  release %s: %.3f s, %.2f M passes a second\n", v, s, p / s / 1e6 }'
awk -v p="$passes" -v b="$build" -v s="$new_s" 'BEGIN { printf "  this build (%s): %.3f s, %.2f M passes a second\n", b, s, p / s / 1e6 }'
awk -v a="$new_s" -v b="$old_s" 'BEGIN { printf "  ratio of wall times (this build / release): %.2f\n", a / b }'
