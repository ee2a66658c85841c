#!/usr/bin/env bash
# The Windows build beside the Linux one on this machine: the replay tool's passes per
# second (bench/replay, the same route), and the CPU share of the game's window at the title
# and in room 5 with EasyMode under Xvfb, the Windows one under Wine (every process of its
# Wine prefix counted, wineserver included; the X server's share beside), for each
# renderer given.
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
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb=$!
trap '"$WINESERVER" -k 2>/dev/null || true; kill $xvfb; rm -rf "$work"' EXIT
for _ in $(seq 100); do grep -q . "$work/display" 2>/dev/null && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
"$wine64" wineboot --init >/dev/null 2>&1
"$WINESERVER" -w
"$WINESERVER" -p

# The Windows programs find their font in their own folder.
mkdir -p "$work/win"
cp "$windows/bench/windows/bench_play_cpu.exe" "$windows/bench/replay/replay_bench.exe" \
    /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf "$work/win/"

route=$root/routes/goal-08.txt
cp "$route" "$work/route.txt"
echo "== replay: passes per second of --quiet over $(basename "$route") played again and again"
echo "-- Linux:"
"$linux/bench/replay/replay_bench" "$route"
echo "-- Windows under Wine:"
(cd "$work" && "$wine64" win/replay_bench.exe route.txt)

# ticks PID...: the CPU ticks so far of each process still running, as "PID TICKS" lines.
ticks() {
    local p
    for p in "$@"; do awk -v p="$p" '{print p, $14 + $15}' "/proc/$p/stat" 2>/dev/null || true; done
}
wine_pids() {  # every process of this Wine prefix, its wineserver included
    local p
    for p in /proc/[0-9]*; do
        if tr '\0' '\n' 2>/dev/null <"$p/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX"; then echo "${p#/proc/}"; fi
    done 2>/dev/null
    return 0
}
hz=$(getconf CLK_TCK)
share() {  # share LABEL COMMAND...: the CPU share of one core over $seconds
    local label=$1; shift
    "$@" >"$work/out" 2>&1 &
    local pid=$!
    sleep 4
    local pids
    if [[ $label == *Wine* ]]; then pids=$(wine_pids | sort -u); else pids=$pid; fi
    # shellcheck disable=SC2086
    ticks $pids >"$work/before"
    ticks $xvfb >"$work/xvfb_before"
    sleep "$seconds"
    # shellcheck disable=SC2086
    ticks $pids >"$work/after"
    ticks $xvfb >"$work/xvfb_after"
    # Only the processes that ran all along: one that ended took its count with it.
    local used x
    used=$(awk 'NR == FNR {b[$1] = $2; next} ($1 in b) {t += $2 - b[$1]} END {print t + 0}' \
        "$work/before" "$work/after")
    x=$(awk 'NR == FNR {b[$1] = $2; next} ($1 in b) {t += $2 - b[$1]} END {print t + 0}' \
        "$work/xvfb_before" "$work/xvfb_after")
    wait "$pid" || true
    label="$label ($(grep -m1 '^renderer:' "$work/out" | tr -d '\r'), $(grep -m1 '^passes per second:' "$work/out" | tr -d '\r' | sed 's/passes per second: //') passes/s)"
    awk -v l="$label" -v t="$used" -v x="$x" -v hz="$hz" -v s="$seconds" \
        'BEGIN {printf "%-64s %5.1f %% of one core, Xvfb %5.1f %%\n", l, 100 * t / hz / s, 100 * x / hz / s}'
}
echo "== CPU share of the game's window under Xvfb"
for scene in title room5; do
    share "Linux, $scene" "$linux/bench/windows/bench_play_cpu" "$scene" $((seconds + 6))
    for r in "${renderers[@]}"; do
        share "Windows under Wine, $scene" \
            env SDL_RENDER_DRIVER="$r" "$wine64" "$work/win/bench_play_cpu.exe" "$scene" $((seconds + 6))
    done
done
