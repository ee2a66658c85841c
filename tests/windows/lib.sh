# Shared by the Windows checks: the end-to-end helpers (a folder, an Xvfb of their own,
# keys, screenshots) and a Wine prefix of the test's own in that folder.
. "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"

wine64=/usr/lib/wine/wine64  # Debian's 64-bit loader, not on PATH
export WINEPREFIX=$work/wine WINEARCH=win64 WINEDEBUG=-all
export WINELOADER=$wine64 WINESERVER=/usr/lib/wine/wineserver64
# No Mono or Gecko installer dialogs: the programs need neither.
export WINEDLLOVERRIDES="mscoree,mshtml="

wine_cleanup() {
    [ -d "$WINEPREFIX" ] && "$WINESERVER" -k 2>/dev/null || true
    cleanup
}
trap wine_cleanup EXIT

# wine_start: makes the prefix, waits until Wine has settled and keeps its server running
# until the end (else each program would wait seconds for a new one). Now and then making
# a new prefix fails with "could not load kernel32.dll, status c0000135": the prefix is
# then made once more from nothing, and the first failure is said on standard error.
wine_start() {
    local try
    for try in 1 2; do
        if timeout 180 "$wine64" wineboot --init >"$work/wineboot.log" 2>&1; then
            timeout 60 "$WINESERVER" -w || true
            "$WINESERVER" -p
            return 0
        fi
        [ "$try" -eq 2 ] || echo "wineboot failed, making the prefix again: $(tail -3 "$work/wineboot.log")" >&2
        "$WINESERVER" -k 2>/dev/null || true
        rm -rf "$WINEPREFIX"
    done
    fail "wineboot failed twice: $(tail -5 "$work/wineboot.log")"
}

# wine_run PROGRAM.exe ARGS...: runs a Windows program, its standard streams as they are.
wine_run() { "$wine64" "$@"; }

# unpack ZIP FOLDER: the zip unpacked into FOLDER (which may hold spaces and Japanese letters);
# prints the folder of the programs.
unpack() {
    mkdir -p "$2"
    unzip -q "$1" -d "$2"
    find "$2" -name tegularis.exe -printf '%h\n' | head -n1
}

# wine_start_game PROGRAM.exe: starts it under Wine, waits for its window (the one shown:
# Wine may also make hidden ones of the same name) and gives it the focus.
wine_start_game() {
    "$wine64" "$@" 2>"$work/game.err" &
    game_pid=$!
    window=$(wait_window "$game_pid" --onlyvisible --name '^TEGULARIS$') || true
    [ -n "$window" ] || fail "no window captioned TEGULARIS appeared"
    xdotool windowfocus --sync "$window"
}
