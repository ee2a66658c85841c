#!/usr/bin/env bash
# The real game under Xvfb: a window captioned TEGULARIS with a 640 x 480 client area, the
# title's texts where they belong and black elsewhere, the game held while another window
# has the focus, Down then Enter opening the controls screen and Esc returning, and SIGTERM
# ending the game within 2 s with status 0.
. "$(dirname "$0")/lib.sh"
game=$1
# The game's own exit below runs without LeakSanitizer: Mesa's software GL driver leaves a
# little of its state behind, and SDL unloads the driver on the way out, so the report can
# no longer name the library that made the leak (and no suppression can match it).
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

start_xvfb
start_game "$game"

geometry=$(xwininfo -id "$window")
grep -q 'Width: 640$' <<<"$geometry" || fail "client area is not 640 wide: $geometry"
grep -q 'Height: 480$' <<<"$geometry" || fail "client area is not 480 high: $geometry"
[ "$(xdotool getwindowname "$window")" = "TEGULARIS" ] || fail "caption is not TEGULARIS"

# The title: "TEGULARIS" at size 40, the two lines, the mark on the first, black around.
title_cursor_on_game() {
    white "$1" 200 150 180 40 && white "$1" 280 240 48 16 && white "$1" 280 270 64 16 &&
        white "$1" 250 240 16 16 && black "$1" 250 270 16 16 &&
        black "$1" 0 0 640 140 && black "$1" 0 300 640 180 && black "$1" 0 140 190 100
}
until_shown title title_cursor_on_game || fail "the title is not drawn as expected"

# In the background the game is held: it waits without using the CPU, and goes on once
# it has the focus again (the keys below then work).
xmessage -geometry +0+0 "another window" &
other_pid=$!
other=$(wait_window "$other_pid" --class Xmessage) || true
[ -n "$other" ] || fail "the other window did not appear"
xdotool windowfocus --sync "$other"
sleep 0.5
cpu_ticks() { awk '{print $14 + $15}' "/proc/$game_pid/stat"; }
before=$(cpu_ticks)
sleep 2
held_ticks=$(( $(cpu_ticks) - before ))
xdotool windowfocus --sync "$window"
kill "$other_pid"
[ "$held_ticks" -le 10 ] || fail "in the background the game used $held_ticks CPU ticks in 2 s"

controls_screen() {
    white "$1" 280 40 64 16 && black "$1" 0 0 640 38 && black "$1" 300 150 80 40
}
press Down
press Return
until_shown controls controls_screen || fail "Down then Enter did not show the controls screen"

# Esc returns to the title, the mark still on the line it was on.
title_cursor_on_controls() {
    white "$1" 200 150 180 40 && white "$1" 250 270 16 16 && black "$1" 250 240 16 16
}
press Escape
until_shown back title_cursor_on_controls || fail "Esc did not return to the title"

# SIGTERM: a clean end, status 0, within 2 s.
( sleep 10; kill -KILL "$game_pid" 2>/dev/null ) &
start=$(date +%s%N)
kill -TERM "$game_pid"
status=0
wait "$game_pid" || status=$?
elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
game_pid=
[ "$status" -eq 0 ] || fail "SIGTERM ended the game with status $status"
[ "$elapsed_ms" -le 2000 ] || fail "SIGTERM took $elapsed_ms ms to end the game"
echo "window, title, held in the background ($held_ticks CPU ticks in 2 s), controls screen and SIGTERM ($elapsed_ms ms) as expected"
