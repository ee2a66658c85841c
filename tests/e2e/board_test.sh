#!/usr/bin/env bash
# The goals screen of a game that names a board, in the real window: B asks the desktop to
# open the board's page for the run under the cursor (xdg-open, here a stand-in that only
# writes down what it was given), with that run's code and its goal in the address; and the
# game asks for nothing at all where no board is named.
. "$(dirname "$0")/lib.sh"
game=$1
make_records=$2
routes=$3
replay=$4
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

records=$work/records
"$make_records" "$records" "$routes/goal-00.txt" || fail "the records could not be made"
code=$("$replay" --link "$(ls "$records"/goal-00-*.txt)") || fail "tegularis-replay --link failed"

# The desktop's opener, as SDL finds it on PATH: it writes down its arguments, one a line.
mkdir "$work/bin"
cat >"$work/bin/xdg-open" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$@" >>"$work/opened"
SCRIPT
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"

# goals FILE: the screen's frame and goal 0's row.
goals() { white "$1" 8 8 624 2 && white "$1" 36 68 100 16; }
# opened_note FILE: the note that the page was asked for, on the board's line.
opened_note() { white "$1" 36 452 200 14; }

start_xvfb
for board in "" "http://127.0.0.1:9/tegularis/"; do
    rm -f "$work/opened"
    start_game "$game" --records "$records" ${board:+--board "$board"}
    press Tab
    until_shown goals goals || fail "Tab did not open the goals screen"
    press b
    if [ -n "$board" ]; then
        until_shown opened opened_note || fail "B did not say the board's page was opened"
        for _ in $(seq 40); do [ -s "$work/opened" ] && break; sleep 0.25; done
        [ "$(cat "$work/opened" 2>/dev/null)" = "http://127.0.0.1:9/tegularis/#send=$code&goal=0" ] ||
            fail "B opened '$(cat "$work/opened" 2>/dev/null)', not goal 0's run on the board"
    else
        sleep 1
        shot no-board
        ! opened_note no-board || fail "without a board, B drew something on the board's line"
        [ ! -e "$work/opened" ] || fail "without a board, B opened '$(cat "$work/opened")'"
    fi
    kill "$game_pid"
    wait "$game_pid" 2>/dev/null || true
    game_pid=
done
echo "B opened goal 0's run on the board named, and nothing without one"
