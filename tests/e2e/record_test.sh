#!/usr/bin/env bash
# --record in the real window: a game played with the keyboard (XTest) and a virtual pad
# (SDL's virtual joystick, worked through the test harness), recorded, then replayed by
# tegularis-replay. The harness writes the window's state after every pass; the replay's
# trace must agree with it pass for pass, in every field but the wall clock's frame_clock.
# The pad alone works the menus: its stick never moves a cursor, the D-pad does, Start
# confirms, Back leaves the controls screen, and A (jump) never confirms.
. "$(dirname "$0")/lib.sh"
# The game started and ended by a signal under this Xvfb reports 112 bytes that a library
# SDL has already unloaded took with calloc; the session's own code is leak-checked in
# sdl_tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
harness=$1
replay=$2
export SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS=1

: >"$work/pad"
pad() { echo "$*" >>"$work/pad"; }
# tap BUTTON: pressed for a fifth of a second (the harness takes one command a pass).
tap() {
    pad button "$1" 1
    sleep 0.2
    pad button "$1" 0
    sleep 0.2
}

start_xvfb
start_game "$harness" "$work/trace.jsonl" "$work/pad" --record "$work/run.txt"

cursor_on() { white "$1" 200 150 180 40 && white "$1" 250 "$2" 16 16; }
on_game() { cursor_on "$1" 240 && black "$1" 250 270 16 16; }
on_controls_line() { cursor_on "$1" 270 && black "$1" 250 240 16 16; }
controls_screen() { white "$1" 280 40 64 16 && black "$1" 300 150 80 40; }
until_shown title on_game || fail "the title is not shown"

# The stick up and down is play only: the cursor stays.
pad axis lefty -32768
sleep 0.3
pad axis lefty 32767
sleep 0.3
pad axis lefty 0
sleep 0.3
until_shown stick on_game || fail "the pad's stick moved the title's cursor"

tap dpdown
until_shown dpad on_controls_line || fail "the D-pad's Down did not move the cursor"
tap a
tap start
until_shown controls controls_screen || fail "Start did not open the controls screen"
tap back
until_shown back on_controls_line || fail "Back did not return to the title"

# The keyboard: Up, then Enter starts the game.
press Up
until_shown up on_game || fail "Up did not move the cursor"
press Return
sleep 0.5

# Play: the keyboard's arrows, Z and the numeric pad; the pad's stick, A and B. Short
# runs from the start, well left of the goal block in the middle of room 0.
xdotool keydown KP_Left; sleep 0.3; xdotool keyup KP_Left
pad button dpleft 1; sleep 0.3; pad button dpleft 0
xdotool keydown Right; sleep 0.2; xdotool keyup Right
tap a
pad axis leftx 32767; sleep 0.2; pad axis leftx 0
press z
tap b
sleep 0.3
press g
gameover_on() { white "$1" 320 340 100 16 && white "$1" 250 "$2" 16 16 && black "$1" 0 0 640 140; }
on_continue() { gameover_on "$1" 240; }
on_give_up() { gameover_on "$1" 270; }
until_shown gameover on_continue || fail "G did not end the run"
# Game over: the D-pad to "ギブアップ", A must not confirm it, Start does.
tap dpdown
until_shown give_up on_give_up || fail "the D-pad's Down did not move the game over cursor"
tap a
until_shown still_give_up on_give_up || fail "A confirmed a menu line"
tap start
until_shown title on_game || fail "giving up with the pad did not return to the title"

kill -TERM "$game_pid"
status=0
wait "$game_pid" || status=$?
game_pid=
[ "$status" -eq 0 ] || fail "the harness ended with status $status"

grep -v '^#' "$work/run.txt" | grep -q . || fail "nothing was recorded"
"$replay" "$work/run.txt" >"$work/replay.jsonl" || fail "tegularis-replay refused the recording: $(head -3 "$work/run.txt")"
strip() { sed -E 's/"frame_clock":-?[0-9]+,//' "$1"; }
window_passes=$(wc -l <"$work/trace.jsonl")
replay_passes=$(wc -l <"$work/replay.jsonl")
[ "$window_passes" -gt 100 ] || fail "the window ran only $window_passes passes"
[ "$window_passes" -eq "$replay_passes" ] ||
    fail "the window ran $window_passes passes, the replay of its recording $replay_passes"
if ! diff <(strip "$work/trace.jsonl") <(strip "$work/replay.jsonl") >"$work/diff"; then
    first=$(grep -m1 -E '^[0-9]' "$work/diff")
    fail "the replay differs from the window from pass ${first%%[a-z,]*} on: $(head -c 600 "$work/diff")"
fi

# What the run went through, as the recording and the trace show it.
for token in pad-up pad-down pad-right pad-left enter esc up right z kp4 g x; do
    grep -qE "(^| )$token( |$)" "$work/run.txt" || fail "the recording holds no '$token': $(cat "$work/run.txt")"
done
for scene in 2 1 4; do
    grep -q "\"scene\":$scene," "$work/trace.jsonl" || fail "the game never reached scene $scene"
done
grep -q '"continues":0,' "$work/trace.jsonl" || fail "no continue expected"
tail -n1 "$work/trace.jsonl" | grep -q '"scene":0,' || fail "the run did not end on the title"
echo "recorded $window_passes passes ($(grep -vc '^#' "$work/run.txt") script lines); the replay agrees pass for pass"
