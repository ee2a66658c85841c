#!/usr/bin/env bash
# Makes the pictures of the README and docs/pictures.md from the recorded routes with
# `tegularis-replay --shot`: the same drawing code and font as the window, no display
# needed, once in Japanese (NAME.png) and once in English (NAME-en.png); the screens that
# name controls also as a pad's and the page's touch buttons' (NAME-pad.png,
# NAME-touch-en.png, ...). Usage: pictures.sh REPLAY
# [MAKE_RECORDS] (the tegularis-replay binary, and the tests' tegularis_make_records for the
# goals screen over the records of six routes' runs, with and without a board named); the
# pictures land beside this script.
set -euo pipefail
replay=${1:?usage: pictures.sh PATH/TO/tegularis-replay [PATH/TO/tegularis_make_records]}
make_records=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
routes="$here/../routes"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '.\n' >"$work/title.replay"
printf 'down\nenter\n.\n' >"$work/controls.replay"
printf '.\n.\n' >"$work/still.replay"
printf 'enter\n5 .\ng\n2 .\n' >"$work/gameover.replay"
# The result screen alone, a few passes after the goal of route 11.
cat "$routes/goal-11.txt" - >"$work/result.replay" <<<'5 .'

for lang in ja en; do
  suffix=""
  [ "$lang" = ja ] || suffix="-$lang"
  controls=keys
  shoot() {  # shoot SCRIPT PASS:NAME [--set NAME=VALUE]...
    local script=$1 shot=$2 name
    shift 2
    local sets=()
    for s in "$@"; do sets+=(--set "$s"); done
    name=${shot#*:}
    [ "$controls" = keys ] || name+="-$controls"
    "$replay" --quiet --lang "$lang" --controls "$controls" "${sets[@]}" \
      --shot "${shot%%:*}:$here/$name$suffix.png" "$script" >/dev/null
  }
  shoot "$work/title.replay" 1:title
  shoot "$work/controls.replay" 3:controls
  shoot "$routes/goal-00.txt" 40:room-0
  shoot "$routes/goal-03.txt" 1110:room-5
  shoot "$routes/goal-07.txt" 1700:room-10
  shoot "$work/result.replay" 1996:result
  shoot "$work/gameover.replay" 9:gameover
  # Every room's signs: those EasyMode shows (the rules in room 0, the abilities in room 1,
  # the traps in room 4, the hints further on) and SixthSense's arrow in room 2, each with
  # the player standing still somewhere safe.
  shoot "$work/still.replay" 2:signs-room-0 scene=1 ability=4
  shoot "$work/still.replay" 2:signs-room-1 scene=1 ability=4 room=1 player_x=40 player_y=400
  shoot "$work/still.replay" 2:signs-room-2 scene=1 ability=6 room=2 player_x=104 player_y=72
  shoot "$work/still.replay" 2:signs-room-4 scene=1 ability=4 room=4 player_x=40 player_y=420
  shoot "$work/still.replay" 2:signs-room-5 scene=1 ability=4 room=5 player_x=328 player_y=40
  shoot "$work/still.replay" 2:signs-room-6 scene=1 ability=4 room=6 player_x=200 player_y=40
  shoot "$work/still.replay" 2:signs-room-8 scene=1 ability=4 room=8 player_x=40 player_y=400
  shoot "$work/still.replay" 2:signs-room-9 scene=1 ability=4 room=9 player_x=616 player_y=40
  shoot "$work/still.replay" 2:signs-room-10 scene=1 ability=4 room=10 player_x=456 player_y=40
  shoot "$work/still.replay" 2:signs-room-13 scene=1 ability=4 room=13 player_x=40 player_y=40
  shoot "$work/still.replay" 2:signs-room-14 scene=1 ability=4 room=14 player_x=136 player_y=40
  if [ -n "$make_records" ]; then
    rm -rf "$work/records"
    "$make_records" --lang "$lang" --shot "$here/goals$suffix.png" "$work/records" \
      "$routes"/goal-{00,03,07,08,12,19}.txt
    # The same where the game names a board: its key's line under the others.
    "$make_records" --lang "$lang" --shot "$here/goals-board$suffix.png" --board "$work/records" \
      "$routes"/goal-{00,03,07,08,12,19}.txt
  fi
  # What the controls screen and room 0 say with a pad, and with the page's touch buttons.
  for controls in pad touch; do
    shoot "$work/controls.replay" 3:controls
    shoot "$routes/goal-00.txt" 40:room-0
    shoot "$work/still.replay" 2:signs-room-0 scene=1 ability=4
  done
done
