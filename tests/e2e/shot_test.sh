#!/usr/bin/env bash
# `tegularis-replay --shot` draws with the window's own code and font: its picture of the
# title is pixel for pixel what the real window shows under Xvfb, in Japanese and, where
# the system's language is not Japanese, in English.
. "$(dirname "$0")/lib.sh"
game=$1
replay=$2

printf '.\n' >"$work/title.replay"
for lang in ja en; do
    "$replay" --quiet --lang "$lang" --shot "1:$work/replay_title_$lang.png" "$work/title.replay" >/dev/null ||
        fail "tegularis-replay --lang $lang --shot failed"
done
cmp -s "$work/replay_title_ja.png" "$work/replay_title_en.png" && fail "the English title is the Japanese one"

start_xvfb
same_as_replay() {
    [ "$(compare -metric AE "$work/$1.png" "$work/replay_title_$lang.png" null: 2>&1)" = "0" ]
}
# Japanese as lib.sh asks for it; then English, from a system whose language is German
# first and English next.
for lang in ja en; do
    if [ "$lang" = ja ]; then
        start_game "$game"
    else
        start_game env LANGUAGE=de:en_GB LANG=de_DE.UTF-8 "$game"
    fi
    until_shown "window_title_$lang" same_as_replay ||
        fail "the window's $lang title differs from --shot's in $(compare -metric AE \
            "$work/window_title_$lang.png" "$work/replay_title_$lang.png" null: 2>&1) pixels"
    kill -KILL "$game_pid"
    wait "$game_pid" 2>/dev/null || true
    game_pid=
done
echo "--shot's titles and the window's are pixel-identical, in Japanese and in English"
