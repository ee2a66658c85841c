# Shared by the end-to-end tests: an Xvfb of their own on a free display, the real game in
# it, keys through XTest (xdotool), screenshots and pixel checks (ImageMagick).
set -euo pipefail
unset WAYLAND_DISPLAY

work=$(mktemp -d)
xvfb_pid=
wm_pid=
game_pid=
window=

cleanup() {
    if [ -n "$game_pid" ]; then kill -KILL "$game_pid" 2>/dev/null || true; fi
    if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null || true; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    if [ -s "$work/game.err" ]; then echo "--- the game's standard error:" >&2; cat "$work/game.err" >&2; fi
    if [ -s "$work/xvfb.log" ]; then echo "--- Xvfb's log (display ${DISPLAY:-none}):" >&2; cat "$work/xvfb.log" >&2; fi
    exit 1
}

# start_xvfb [WIDTHxHEIGHT]: a server of our own; Xvfb picks the display number itself.
# It never resets when its last client leaves: a client that connects during a reset
# (the game just after a quick look with xdotool) is refused.
start_xvfb() {
    local size=${1:-1024x768}
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do
        grep -q . "$work/display" 2>/dev/null && break
        sleep 0.1
    done
    grep -q . "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    export DISPLAY=":$(head -n1 "$work/display")"
    # Ready once a client gets an answer (the game gives up at once if it gets none).
    for _ in $(seq 100); do
        xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    fail "Xvfb on $DISPLAY does not answer"
}

# start_wm: a window manager (openbox) on that display; full screen is the window
# manager's to grant, as on a player's desktop. Its files stay in the test's folder.
start_wm() {
    XDG_CONFIG_HOME="$work" XDG_CACHE_HOME="$work" XDG_DATA_HOME="$work" \
        openbox --sm-disable >"$work/wm.log" 2>&1 &
    wm_pid=$!
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.1
    done
    fail "the window manager did not start: $(cat "$work/wm.log")"
}

# wait_window PID SEARCH...: prints the first window `xdotool search SEARCH...` finds, asked
# again every quarter second while PID runs, for at most 90 s (a sanitized game on a machine
# busy with the other tests starts slowly). One search alone is not enough: it walks the
# window tree, and a window that closes meanwhile (SDL replaces its first one, Wine makes
# and drops hidden ones) makes that search fail. Fails with 2 once PID has ended, else 1.
wait_window() {
    local pid=$1 found
    shift
    for _ in $(seq 360); do
        found=$(xdotool search "$@" 2>/dev/null | head -n1) || true
        [ -n "$found" ] && { echo "$found"; return 0; }
        kill -0 "$pid" 2>/dev/null || return 2
        sleep 0.25
    done
    return 1
}

# start_game BINARY [ARGS...]: starts it, waits for its window and gives it the focus.
# The game draws its texts in the system's language: here in Japanese, whatever this
# machine's locale, unless the command sets LANGUAGE itself (env LANGUAGE=... BINARY).
start_game() {
    LANGUAGE=ja "$@" 2>"$work/game.err" &
    game_pid=$!
    local found=0
    window=$(wait_window "$game_pid" --name '^TEGULARIS$') || found=$?
    [ "$found" -ne 2 ] || fail "the game ended before its window appeared (the display $(xdotool getdisplaygeometry >/dev/null 2>&1 && echo answers || echo does not answer)): $(cat "$work/game.err")"
    [ -n "$window" ] || fail "no window captioned TEGULARIS appeared"
    xdotool windowfocus --sync "$window"
}

# press KEY...: holds the keys together for a tenth of a second, as a person's press does
# (the game samples keys once a frame, so a tap shorter than that may go unseen).
press() {
    xdotool keydown "$@"
    sleep 0.1
    xdotool keyup "$@"
}

# shot NAME [WINDOW]: a screenshot of the game's window (or of WINDOW, e.g. root).
shot() { import -window "${2:-$window}" "$work/$1.png"; }

# white FILE X Y W H: some pixel of the area is pure white (the game's texts).
white() {
    local mean
    mean=$(convert "$work/$1.png" -crop "${4}x${5}+${2}+${3}" +repage -fill black +opaque white \
        -format '%[fx:mean]' info:)
    [ "$mean" != "0" ]
}

# black FILE X Y W H: every pixel of the area is black.
black() {
    local max
    max=$(convert "$work/$1.png" -crop "${4}x${5}+${2}+${3}" +repage -format '%[fx:maxima]' info:)
    [ "$max" = "0" ]
}

# until_shown NAME CHECK: takes screenshots until CHECK NAME succeeds (at most 20 s), so a
# slow machine only makes the test slower.
until_shown() {
    local name=$1 check=$2
    for _ in $(seq 80); do
        shot "$name"
        if "$check" "$name"; then return 0; fi
        sleep 0.25
    done
    return 1
}
