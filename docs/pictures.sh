#!/usr/bin/env bash
# Makes the README's pictures from the recorded routes with `tegularis-replay --shot`: the
# same drawing code and font as the window, no display needed. Usage: pictures.sh REPLAY
# (the tegularis-replay binary); the pictures land beside this script.
set -euo pipefail
replay=${1:?usage: pictures.sh PATH/TO/tegularis-replay}
here=$(cd "$(dirname "$0")" && pwd)
routes="$here/../routes"
shoot() {  # shoot SCRIPT PASS:FILE...
    local script=$1
    shift
    local args=()
    for s in "$@"; do args+=(--shot "${s%%:*}:$here/${s#*:}"); done
    "$replay" --quiet "${args[@]}" "$script" >/dev/null
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '.\n' >"$work/title.replay"
shoot "$work/title.replay" 1:title.png
shoot "$routes/goal-00.txt" 40:room-0.png
shoot "$routes/goal-03.txt" 1110:room-5.png
shoot "$routes/goal-07.txt" 1700:room-10.png
# The result screen alone, a few passes after the goal of route 11.
cat "$routes/goal-11.txt" - >"$work/result.replay" <<<'5 .'
shoot "$work/result.replay" 1996:result.png
