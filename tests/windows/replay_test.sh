#!/usr/bin/env bash
# The Windows replay tool under Wine is the Linux one to the byte: every recorded route with
# --draw; a script in a folder whose name has a space and Japanese letters, and one read
# from standard input with DOS line ends; --shot's picture; floats set as the trace prints
# them (exponents too); and the same refusals of bad input (status 2, the same one line),
# Ctrl+Z in a script included.
# Usage: replay_test.sh ZIP LINUX_REPLAY ROUTES_DIR
. "$(dirname "$0")/lib.sh"
zip=$(realpath "$1")
linux=$(realpath "$2")
routes=$(realpath "$3")

dir=$(unpack "$zip" "$work/unzipped")
wine_start
cd "$work"

# Every route, the whole trace with the drawing calls.
count=0
for route in "$routes"/*.txt; do
    "$linux" --draw "$route" >linux.out || fail "the Linux tool failed on $route"
    cp "$route" route.txt
    wine_run "$dir/tegularis-replay.exe" --draw route.txt >windows.out 2>windows.err ||
        fail "the Windows tool failed on $route: $(cat windows.err)"
    cmp -s linux.out windows.out ||
        fail "the traces of $(basename "$route") differ: $(cmp linux.out windows.out 2>&1)"
    count=$((count + 1))
done
[ "$count" -gt 0 ] || fail "no route in $routes"

# A script path with a space and Japanese letters; standard input with DOS line ends.
mkdir -p "ルート 1"
printf 'enter\n30 right\nright z\n60 .\n' >"ルート 1/走る.txt"
"$linux" --draw "ルート 1/走る.txt" >linux.out
wine_run "$dir/tegularis-replay.exe" --draw "ルート 1/走る.txt" >windows.out 2>windows.err ||
    fail "a script under a Japanese folder name: $(cat windows.err)"
cmp -s linux.out windows.out || fail "the trace of the script under a Japanese name differs"
printf 'enter\r\n30 right\r\nright z\r\n60 .\r\n' >dos.txt
"$linux" --draw - <dos.txt >linux.out
wine_run "$dir/tegularis-replay.exe" --draw - <dos.txt >windows.out 2>windows.err ||
    fail "a script on standard input: $(cat windows.err)"
cmp -s linux.out windows.out || fail "the trace of a script on standard input differs"

# --shot: the same picture of the title.
printf '.\n' >title.txt
"$linux" --quiet --shot 1:linux.png title.txt >/dev/null
wine_run "$dir/tegularis-replay.exe" --quiet --shot 1:windows.png title.txt >/dev/null 2>windows.err ||
    fail "--shot failed: $(cat windows.err)"
[ "$(compare -metric AE linux.png windows.png null: 2>&1)" = "0" ] || fail "--shot's pictures differ"

# Floats set as the trace prints them, exponents and all.
"$linux" --set scene=1 --set player_x=1e+05 --set vertical_speed=2.3841858e-07 title.txt >linux.out
wine_run "$dir/tegularis-replay.exe" --set scene=1 --set player_x=1e+05 --set vertical_speed=2.3841858e-07 \
    title.txt >windows.out 2>windows.err || fail "--set with an exponent: $(cat windows.err)"
cmp -s linux.out windows.out || fail "the trace of floats set with an exponent differs"

# Bad input: the same status and the same line on standard error, nothing on standard output.
printf 'enter\njump\n' >unknown.txt
printf 'enter\n\032\n' >ctrl-z.txt
printf '0 enter\n' >zero.txt
bad_inputs=(
    ""
    "--bogus title.txt"
    "--set"
    "--set nosuch=1 title.txt"
    "--set room=16 title.txt"
    "--set player_x=1e7 title.txt"
    "--shot 0:x.png title.txt"
    "title.txt title.txt"
    "missing.txt"
    "unknown.txt"
    "ctrl-z.txt"
    "zero.txt"
)
for args in "${bad_inputs[@]}"; do
    # shellcheck disable=SC2086  # the arguments are split on purpose
    { "$linux" $args >linux.out 2>linux.err; echo $? >linux.status; } || true
    # shellcheck disable=SC2086
    { wine_run "$dir/tegularis-replay.exe" $args >windows.out 2>windows.err; echo $? >windows.status; } || true
    [ "$(cat linux.status)" = 2 ] || fail "'$args': the Linux tool did not refuse it"
    [ "$(cat windows.status)" = 2 ] || fail "'$args': status $(cat windows.status), not 2"
    [ ! -s windows.out ] || fail "'$args': something on standard output"
    [ "$(tr -d '\r' <windows.err)" = "$(cat linux.err)" ] ||
        fail "'$args': the Windows tool said '$(cat windows.err)', the Linux one '$(cat linux.err)'"
    [ "$(wc -l <windows.err)" -eq 1 ] || fail "'$args': not one line: $(cat windows.err)"
done
echo "$count routes byte-identical, Japanese paths, standard input, --shot and ${#bad_inputs[@]} bad inputs as on Linux"
