#!/usr/bin/env bash
# --watch in the real window: a recorded route, given as a link to its run code, plays at
# the game's own pace and ends on that goal's result screen, pixel for pixel what
# `tegularis-replay --shot` draws; then the keyboard is the player's again. A script or a
# code the replay tool refuses, or a recording that
# would overwrite a file, is refused in one line with status 2 and no window. Watched and
# recorded, the recording survives a kill and replays to the same result; a recording that
# cannot be written (a full disk) is reported in one line while the game plays on.
. "$(dirname "$0")/lib.sh"
# The game started and ended by a signal under this Xvfb reports 112 bytes that a library
# SDL has already unloaded took with calloc; the session's own code is leak-checked in
# sdl_tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
game=$1
replay=$2
route=$3

# The result screen alone: the pass after the route's last.
{ cat "$route"; echo .; } >"$work/then_idle.txt"
passes=$("$replay" --quiet "$work/then_idle.txt" | sed -E 's/^\{"pass":([0-9]+),.*/\1/')
"$replay" --quiet --shot "$passes:$work/replay_result.png" "$work/then_idle.txt" >/dev/null ||
    fail "tegularis-replay --shot failed"

start_xvfb

# Refusals come before any window.
printf 'enter\n3 jump\n' >"$work/bad.txt"
echo keep >"$work/kept.txt"
refused() {
    local expected=$1 status=0
    shift
    "$game" "$@" 2>"$work/refusal.err" || status=$?
    [ "$status" -eq 2 ] || fail "'$*' ended with status $status, not 2"
    [ "$(wc -l <"$work/refusal.err")" -eq 1 ] || fail "'$*' said more than one line: $(cat "$work/refusal.err")"
    grep -qF -- "$expected" "$work/refusal.err" || fail "'$*' said: $(cat "$work/refusal.err")"
}
refused "tegularis: $work/bad.txt:2: unknown key 'jump'" --watch "$work/bad.txt"
code=$("$replay" --link "$route") || fail "tegularis-replay --link failed"
refused "tegularis: this run code is cut short" --watch "${code:0:30}"
refused "tegularis: this run code comes from a newer version of the game" --watch "https://x.example/#run=tgr2:${code#tgr1:}"
refused "it already exists" --record "$work/kept.txt"
refused "cannot create it" --record "$work/no/such/folder.txt"
[ "$(cat "$work/kept.txt")" = keep ] || fail "a refused --record changed the file"
if xdotool search --name '^TEGULARIS$' >/dev/null 2>&1; then fail "a refused start opened a window"; fi

start_game "$game" --watch "https://tegularis.example/play/#run=$code"
same_as_replay() {
    [ "$(compare -metric AE "$work/$1.png" "$work/replay_result.png" null: 2>&1)" = "0" ]
}
until_shown window_result same_as_replay ||
    fail "the watched route did not end on the result screen --shot draws (differs in $(compare -metric AE \
        "$work/window_result.png" "$work/replay_result.png" null: 2>&1) pixels)"

# Handed over: Enter on "メニューに戻る" is the player's, and brings the title.
title() { white "$1" 200 150 180 40 && white "$1" 250 240 16 16 && black "$1" 0 300 640 180; }
press Return
until_shown title title || fail "after the script the player's Enter did not return to the title"

# stop_game SIGNAL: ends the game, sets `status`, and waits until its window is gone (so
# the next game's window is not mistaken for it).
stop_game() {
    kill "-$1" "$game_pid"
    status=0
    wait "$game_pid" 2>/dev/null || status=$?
    game_pid=
    for _ in $(seq 100); do
        xdotool search --name '^TEGULARIS$' >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    fail "the window of the ended game is still there"
}
stop_game TERM
[ "$status" -eq 0 ] || fail "the watching game ended with status $status"

# Killed on the result screen a second after the goal: the file holds the whole route.
start_game "$game" --watch "$route" --record "$work/kept_run.txt"
until_shown window_result2 same_as_replay || fail "watching while recording did not reach the result screen"
sleep 1.2
stop_game KILL
"$replay" --quiet "$work/kept_run.txt" >"$work/kept_last.json" || fail "the killed recording is no valid script"
grep -q '"scene":5,' "$work/kept_last.json" && grep -q '"goal_id":0,' "$work/kept_last.json" ||
    fail "the killed recording does not reach the result: $(cat "$work/kept_run.txt")"

# A full disk: one line, and the game plays on to the result screen; status 1 at the end.
if [ -w /dev/full ]; then
    start_game "$game" --watch "$route" --record /dev/full --force
    until_shown window_result3 same_as_replay || fail "a failing recording stopped the game"
    stop_game TERM
    [ "$status" -eq 1 ] || fail "a failed recording ended with status $status, not 1"
    [ "$(wc -l <"$work/game.err")" -eq 1 ] && grep -q "cannot write the recording '/dev/full': No space left" "$work/game.err" ||
        fail "the failed recording was not reported in one line"
fi
echo "--watch $(basename "$route") ended on its result screen ($passes passes), then the player had the keys"
