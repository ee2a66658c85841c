#!/usr/bin/env bash
# The Windows build beside the Linux one on this machine: the replay tool's passes per
# second (bench/replay, the same route), and the CPU share of the game's window at the title
# and in room 5 with EasyMode under Xvfb, the Windows one under Wine (every process of its
# Wine prefix counted, wineserver included), for each renderer given.
# Usage: run.sh LINUX_BUILD WINDOWS_BUILD [RENDERER...]   (default: software opengl direct3d)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
linux=${1:?usage: run.sh LINUX_BUILD WINDOWS_BUILD [RENDERER...]}
windows=${2:?usage: run.sh LINUX_BUILD WINDOWS_BUILD [RENDERER...]}
shift 2
renderers=("$@")
[ ${#renderers[@]} -gt 0 ] || renderers=(software opengl direct3d)
seconds=8   # measured, after 4 s of start-up

work=$(mktemp -d)
export WINEPREFIX=$work/wine WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine64=/usr/lib/wine/wine64
export WINESERVER=/usr/lib/wine/wineserver64
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
trap '"$WINESERVER" -k 2>/dev/null || true; kill $xvfb; rm -rf "$work"' EXIT
for _ in $(seq 100); do grep -q . "$work/display" 2>/dev/null && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
"$wine64" wineboot --init >/dev/null 2>&1
"$WINESERVER" -w
"$WINESERVER" -p

route=$root/routes/goal-08.txt
cp "$route" "$work/route.txt"
echo "== replay: passes per second of --quiet over $(basename "$route") played again and again"
echo "-- Linux:"
"$linux/bench/replay/replay_bench" "$route"
echo "-- Windows under Wine:"
(cd "$work" && "$wine64" "$windows/bench/replay/replay_bench.exe" route.txt)

ticks() {  # CPU ticks so far of the given processes
    local total=0 p t
    for p in "$@"; do
        t=$(awk '{print $14 + $15}' "/proc/$p/stat" 2>/dev/null) || t=0
        total=$((total + t))
    done
    echo "$total"
}
wine_pids() {  # every process of this Wine prefix, its wineserver included
    local p
    for p in /proc/[0-9]*; do
        tr '\0' '\n' <"$p/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && echo "${p#/proc/}"
    done
}
hz=$(getconf CLK_TCK)
share() {  # share LABEL COMMAND...: the CPU share of one core over $seconds
    local label=$1; shift
    "$@" >/dev/null 2>&1 &
    local pid=$!
    sleep 4
    local pids
    if [[ $label == *Wine* ]]; then pids=$(wine_pids | sort -u); else pids=$pid; fi
    # shellcheck disable=SC2086
    local before after
    before=$(ticks $pids)
    sleep "$seconds"
    # shellcheck disable=SC2086
    after=$(ticks $pids)
    wait "$pid" || true
    awk -v l="$label" -v t=$((after - before)) -v hz="$hz" -v s="$seconds" \
        'BEGIN {printf "%-44s %5.1f %% of one core\n", l, 100 * t / hz / s}'
}
echo "== CPU share of the game's window under Xvfb"
for scene in title room5; do
    share "Linux, $scene" "$linux/bench/windows/bench_play_cpu" "$scene" $((seconds + 6))
    for r in "${renderers[@]}"; do
        SDL_RENDER_DRIVER=$r share "Windows under Wine, $scene, renderer $r" \
            env SDL_RENDER_DRIVER="$r" "$wine64" "$windows/bench/windows/bench_play_cpu.exe" "$scene" $((seconds + 6))
    done
done
