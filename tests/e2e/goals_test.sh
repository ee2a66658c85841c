#!/usr/bin/env bash
# The goals screen in the real window: Tab opens it over the title, Enter watches the kept
# run under the cursor, which ends on its result screen pixel for pixel as `tegularis-replay
# --shot` draws it, Esc ends watching and brings the screen back over the title as it was
# opened, Tab closes it again and the title is as it was; a kept run's file is left whole,
# and a damaged one is set aside.
. "$(dirname "$0")/lib.sh"
game=$1
make_records=$2
routes=$3
replay=$4
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

records=$work/records
"$make_records" "$records" "$routes/goal-00.txt" "$routes/goal-01.txt" || fail "the records could not be made"
printf 'not a run\n' >"$records/goal-05-damaged.txt"
kept=$(cd "$records" && sha256sum goal-0[01]-*.txt)

# Goal 0's result screen alone: the pass after its route's last.
{ cat "$routes/goal-00.txt"; echo .; } >"$work/then_idle.txt"
passes=$("$replay" --quiet "$work/then_idle.txt" | sed -E 's/^\{"pass":([0-9]+),.*/\1/')
"$replay" --quiet --shot "$passes:$work/replay_result.png" "$work/then_idle.txt" >/dev/null ||
    fail "tegularis-replay --shot failed"

start_xvfb
start_game "$game" --records "$records"
grep -q "goal-05-damaged.txt cannot be read .*moved aside to $records/goal-05-damaged.txt.unreadable" "$work/game.err" ||
    fail "the damaged record was not set aside as said: $(cat "$work/game.err")"

title() { white "$1" 200 150 180 40 && black "$1" 0 0 640 140; }
# The screen's frame, and the rows of the two goals found under the header.
goals() { white "$1" 8 8 624 2 && white "$1" 36 68 100 16 && white "$1" 36 86 100 16; }
until_shown title title || fail "the title is not drawn"
press Tab
until_shown goals goals || fail "Tab did not open the goals screen"
press Return
# Watching goal 0's run: from the title into room 0 and to its result, the screen gone.
watching() { ! goals "$1" && ! title "$1"; }
until_shown watching watching || fail "Enter did not start watching the kept run"
# differs A B: how many pixels of two screenshots differ.
differs() { compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 || true; }
watched_result() { [ "$(differs "$1" replay_result)" = 0 ]; }
until_shown watched-result watched_result ||
    fail "the watched run did not end on the result screen --shot draws (differs in $(differs watched-result replay_result) pixels)"
sleep 0.5
shot watched-result-later
watched_result watched-result-later || fail "the watched run's result screen did not stay"
press Escape
as_opened() { [ "$(differs "$1" goals)" = 0 ]; }
until_shown goals-again as_opened ||
    fail "Esc did not bring the goals screen back over the title as it was opened (differs in $(differs goals-again goals) pixels)"
press Tab
until_shown title-again title || fail "Tab did not close the goals screen"

[ "$(cd "$records" && sha256sum goal-0[01]-*.txt)" = "$kept" ] || fail "the kept runs changed"
echo "goals screen opened, a kept run watched and left, the screen closed; the damaged record set aside"
