#!/usr/bin/env bash
# When the platform cannot start, the game says why in one line on standard error and
# exits with status 1: no display server, or no fixed-pitch Japanese font (a proportional
# face such as IPAPGothic must not be taken for one).
set -euo pipefail
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
game=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# expect_refusal WHAT PATTERN: runs the game (already set up to fail) and checks the end.
expect_refusal() {
    local what=$1 pattern=$2 status=0
    timeout 30 "$game" >"$work/out" 2>"$work/err" || status=$?
    [ "$status" -eq 1 ] || fail "$what: exit status $status, expected 1 ($(cat "$work/err"))"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$what: expected one line on stderr, got: $(cat "$work/err")"
    grep -q "$pattern" "$work/err" || fail "$what: message does not match '$pattern': $(cat "$work/err")"
    [ ! -s "$work/out" ] || fail "$what: unexpected standard output"
    echo "$what: $(cat "$work/err")"
}

# A display number no server listens on, held for the whole test by its lock file (made
# with noclobber, so only one process can take it), which keeps X servers off it.
n=$(( 500 + $$ % 400 ))
lock=
while [ -z "$lock" ]; do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && ! grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix 2>/dev/null &&
        (set -o noclobber; printf '%10d\n' "$$" >"/tmp/.X$n-lock") 2>/dev/null; then
        lock=/tmp/.X$n-lock
    else
        n=$((n + 1))
    fi
done
trap 'rm -rf "$work" "$lock"' EXIT
DISPLAY=":$n" expect_refusal "no display server" '^tegularis: no display'

# Fonts: only the proportional face (or none at all) is on offer.
proportional=$(fc-list -f '%{file}\n' IPAPGothic | head -n1)
mkdir "$work/fonts"
[ -n "$proportional" ] && ln -s "$proportional" "$work/fonts/"
cat >"$work/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig><dir>$work/fonts</dir><cachedir>$work/cache</cachedir></fontconfig>
CONF
DISPLAY=":$n" FONTCONFIG_FILE="$work/fonts.conf" \
    expect_refusal "only ${proportional:-no font} on offer" '^tegularis: no usable Japanese font: install fonts-ipafont-gothic$'

# An argument the game does not take is refused before any window is tried: status 2, not
# the 1 of a failed start, even with no display at all.
status=0
DISPLAY=":$n" timeout 30 "$game" --no-such-option >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 2 ] || fail "unknown option: exit status $status, expected 2 ($(cat "$work/err"))"
[ "$(cat "$work/err")" = "tegularis: unknown option '--no-such-option' (try 'tegularis --help')" ] ||
    fail "unknown option: $(cat "$work/err")"
echo "unknown option: $(cat "$work/err")"
