#!/usr/bin/env bash
# Full screen in the real window under Xvfb: Alt+Enter covers the screen with the picture
# scaled by whole multiples and centred on black, and its Enter does not reach the game
# (the title menu stays); F11 returns to the 640 x 480 window and goes full screen again.
. "$(dirname "$0")/lib.sh"
game=$1
replay=$2

# The title as the window draws it at scale 1, from the pictures of frames.
printf '.\n' >"$work/title.replay"
"$replay" --quiet --shot "1:$work/title.png" "$work/title.replay" >/dev/null || fail "tegularis-replay --shot failed"

# 1600 x 1000: scale 2 (1280 x 960), borders of 160 left and right, 20 above and below.
start_xvfb 1600x1000
start_wm
start_game "$game"

size_is() {
    local geometry
    geometry=$(xwininfo -id "$window")
    grep -q "Width: $1\$" <<<"$geometry" && grep -q "Height: $2\$" <<<"$geometry"
}
until_size() {
    for _ in $(seq 80); do
        if size_is "$1" "$2"; then return 0; fi
        sleep 0.25
    done
    return 1
}

# The picture in the middle, halved again by taking every second pixel, is the title.
scaled_title_centred() {
    convert "$work/$1.png" -crop 1280x960+160+20 +repage -sample 640x480 "$work/$1-picture.png" &&
        [ "$(compare -metric AE "$work/$1-picture.png" "$work/title.png" null: 2>&1)" = "0" ] &&
        black "$1" 0 0 160 1000 && black "$1" 1440 0 160 1000 &&
        black "$1" 0 0 1600 20 && black "$1" 0 980 1600 20
}
full_screen_title() { shot "$1" root && scaled_title_centred "$1"; }

press alt+Return
until_size 1600 1000 || fail "Alt+Enter did not cover the screen: $(xwininfo -id "$window" | grep -E 'Width|Height')"
for _ in $(seq 40); do full_screen_title alt_enter && break; sleep 0.25; done
scaled_title_centred alt_enter ||
    fail "full screen does not show the title scaled by 2 and centred (or Alt+Enter's Enter reached the menu)"

press F11
until_size 640 480 || fail "F11 did not return to the 640 x 480 window"
press F11
until_size 1600 1000 || fail "F11 did not go full screen again"
for _ in $(seq 40); do full_screen_title f11 && break; sleep 0.25; done
scaled_title_centred f11 || fail "full screen after F11 does not show the title scaled and centred"
echo "Alt+Enter and F11 toggle full screen, picture scaled by 2 and centred, the menu untouched"
