#!/usr/bin/env bash
# `tegularis-replay --shot` draws with the window's own code and font: its picture of the
# title is pixel for pixel what the real window shows under Xvfb.
. "$(dirname "$0")/lib.sh"
game=$1
replay=$2

printf '.\n' >"$work/title.replay"
"$replay" --quiet --shot "1:$work/replay_title.png" "$work/title.replay" >/dev/null ||
    fail "tegularis-replay --shot failed"

start_xvfb
start_game "$game"
same_as_replay() {
    [ "$(compare -metric AE "$work/$1.png" "$work/replay_title.png" null: 2>&1)" = "0" ]
}
until_shown window_title same_as_replay ||
    fail "the window's title differs from --shot's in $(compare -metric AE "$work/window_title.png" \
        "$work/replay_title.png" null: 2>&1) pixels"
echo "--shot's title and the window's are pixel-identical"
