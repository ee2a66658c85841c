#!/usr/bin/env bash
# tegularis.exe from the zip, unzipped into a folder whose name has a space and Japanese
# letters, under Wine and Xvfb, with its texts in English: its window shows the title pixel
# for pixel as the Linux `tegularis-replay --lang en --shot` draws it; Down moves the mark; Up then Enter starts play and
# room 0 shows as on Linux; closing the window (Alt+F4) ends the game with status 0. Without
# its font beside it, the game says so in a message box and ends with status 1. Its command
# line answers as the Linux game's: --version, --help, and bad arguments refused with status 2.
# Usage: window_test.sh ZIP LINUX_REPLAY LINUX_GAME
. "$(dirname "$0")/lib.sh"
zip=$(realpath "$1")
linux=$(realpath "$2")
linux_game=$(realpath "$3")

dir=$(unpack "$zip" "$work/ゲーム フォルダ")

# What the Linux build draws: the title, the title after Down, and room 0 after Enter, once
# for each second its clock may show while the screenshots are taken.
printf '.\n' >"$work/title.txt"
printf '.\ndown\n' >"$work/down.txt"
printf '.\ndown\n.\nup\n.\nenter\n1800 .\n' >"$work/room0.txt"
"$linux" --quiet --lang en --shot "1:$work/linux_title.png" "$work/title.txt" >/dev/null
"$linux" --quiet --lang en --shot "2:$work/linux_down.png" "$work/down.txt" >/dev/null
room0_shots=()
for second in $(seq 0 29); do room0_shots+=(--shot "$((6 + 60 * second + 30)):$work/linux_room0_$second.png"); done
"$linux" --quiet --lang en "${room0_shots[@]}" "$work/room0.txt" >/dev/null

start_xvfb
wine_start

# The command line, before any window: the same answers, the same status.
for args in "--version" "--help" "--bogus" "--version extra" "somefile" "--lang fr"; do
    # shellcheck disable=SC2086  # the arguments are split on purpose
    { "$linux_game" $args >"$work/linux.out" 2>"$work/linux.err"; echo $? >"$work/linux.status"; } || true
    # shellcheck disable=SC2086
    { "$wine64" "$dir/tegularis.exe" $args >"$work/windows.out" 2>"$work/windows.err"; echo $? >"$work/windows.status"; } || true
    [ "$(cat "$work/windows.status")" = "$(cat "$work/linux.status")" ] ||
        fail "tegularis.exe $args: status $(cat "$work/windows.status"), on Linux $(cat "$work/linux.status")"
    [ "$(tr -d '\r' <"$work/windows.out")" = "$(cat "$work/linux.out")" ] &&
        [ "$(tr -d '\r' <"$work/windows.err")" = "$(cat "$work/linux.err")" ] ||
        fail "tegularis.exe $args answers '$(cat "$work/windows.out" "$work/windows.err")', not as on Linux"
done
same_as() {  # same_as REFERENCE SHOT: the window shows exactly the Linux picture
    [ "$(compare -metric AE "$work/$2.png" "$work/linux_$1.png" null: 2>&1)" = "0" ]
}
title() { same_as title "$1"; }
down() { same_as down "$1"; }
room0() {
    local second
    for second in $(seq 0 29); do same_as "room0_$second" "$1" && return 0; done
    return 1
}
differs() { compare -metric AE "$work/$1.png" "$work/linux_$2.png" null: 2>&1 || true; }

wine_start_game "$dir/tegularis.exe" --lang en
until_shown title_shot title || fail "the title differs from Linux's in $(differs title_shot title) pixels"
press Down
until_shown down_shot down || fail "after Down the title differs from Linux's in $(differs down_shot down) pixels"
press Up
press Return
until_shown room0_shot room0 || fail "room 0 differs from Linux's in $(differs room0_shot room0_1) pixels"

xdotool key --window "$window" alt+F4
status=0
timeout 10 tail --pid="$game_pid" -f /dev/null || fail "Alt+F4 did not end the game"
wait "$game_pid" || status=$?
game_pid=
[ "$status" -eq 0 ] || fail "closing the window ended the game with status $status"

# Without the font: a message box saying so, then status 1.
mkdir -p "$work/no font"
cp "$dir/tegularis.exe" "$work/no font/"
"$wine64" "$work/no font/tegularis.exe" 2>"$work/game.err" &
game_pid=$!
box=$(wait_window "$game_pid" --onlyvisible --name '^TEGULARIS$') || true
[ -n "$box" ] || fail "no message box appeared without the font"
grep -q 'tegularis-gothic.ttf' "$work/game.err" || fail "the missing font is not named: $(cat "$work/game.err")"
xdotool windowfocus --sync "$box"
xdotool key --window "$box" Return
timeout 10 tail --pid="$game_pid" -f /dev/null || fail "the message box did not close"
status=0
wait "$game_pid" || status=$?
game_pid=
[ "$status" -eq 1 ] || fail "without the font the game ended with status $status, not 1"
echo "command line as on Linux; title, Down, room 0 pixel-identical to Linux; Alt+F4 ends with 0; no font: a message box and 1"
