#!/usr/bin/env bash
# What the Windows zip holds: exactly the programs, the game's font (cut from Debian's
# IPAGothic, covering every catalogue), README.txt with the font's note, and every licence text; the game a GUI program with its icon, version and
# manifest (per-monitor DPI, UTF-8), the replay tool a console program; both importing only
# Windows' own DLLs and holding no path of the machine that built them; entries sorted,
# stamped alike and without extra fields, so the same sources give the same zip.
# Usage: zip_test.sh ZIP VERSION SOURCE_DIR
. "$(dirname "$0")/lib.sh"
zip=$1
version=$2
source_dir=$3
top=tegularis-$version

expected="$top/LICENSE.txt
$top/README.txt
$top/licenses/FreeType.txt
$top/licenses/GCC-runtime.txt
$top/licenses/GPL-3.txt
$top/licenses/HarfBuzz.txt
$top/licenses/IPA-Font-License.txt
$top/licenses/MinGW-w64.txt
$top/licenses/SDL2.txt
$top/licenses/SDL2_ttf.txt
$top/licenses/zlib.txt
$top/tegularis-gothic.ttf
$top/tegularis-replay.exe
$top/tegularis.exe"
names=$(zipinfo -1 "$zip")
[ "$names" = "$expected" ] || fail "the zip holds, in this order: $names"
[ "$(zipinfo -T "$zip" | awk '/^-/ {print $7}' | sort -u | wc -l)" -eq 1 ] ||
    fail "the entries' time stamps differ: $(zipinfo -T "$zip")"
[ "$(unzip -Z -v "$zip" | grep 'length of extra field:' | grep -vc ' 0 bytes$')" -eq 0 ] ||
    fail "entries carry extra fields"

mkdir -p "$work/z"
unzip -q "$zip" -d "$work/z"
d=$work/z/$top
/usr/bin/python3 "$source_dir/tools/font/subset_font.py" --check "$d/tegularis-gothic.ttf" \
    "$source_dir"/po/*.po "$source_dir/po/tegularis.pot" || fail "the zip's font is not the game's"
grep -q 'subset_font.py /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf' "$d/README.txt" &&
    grep -q "put IPAGothic's ipag.ttf in this folder" "$d/README.txt" ||
    fail "README.txt does not say how the font was made and how to put the original back"
grep -q 'IPA Font License Agreement v1.0' "$d/licenses/IPA-Font-License.txt" || fail "no IPA licence agreement"
grep -q 'GCC RUNTIME LIBRARY EXCEPTION' "$d/licenses/GCC-runtime.txt" || fail "no GCC runtime exception"
grep -q 'MIT License' "$d/LICENSE.txt" || fail "LICENSE.txt is not the game's licence"
grep -q '操作\|キー' "$d/README.txt" && grep -q 'How to play' "$d/README.txt" ||
    fail "README.txt lacks Japanese or English"
grep -q "$version" "$d/README.txt" || fail "README.txt does not name the version"

subsystem() { x86_64-w64-mingw32-objdump -p "$1" | awk '/^Subsystem/ {print $2}'; }
[ "$(subsystem "$d/tegularis.exe")" = 00000002 ] || fail "tegularis.exe is not a GUI program"
[ "$(subsystem "$d/tegularis-replay.exe")" = 00000003 ] || fail "tegularis-replay.exe is not a console program"

system_dlls=(kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll ole32.dll oleaut32.dll
    imm32.dll winmm.dll version.dll setupapi.dll msvcrt.dll cfgmgr32.dll hid.dll dinput8.dll)
for exe in tegularis.exe tegularis-replay.exe; do
    dlls=$(x86_64-w64-mingw32-objdump -p "$d/$exe" | awk '/DLL Name:/ {print tolower($3)}')
    [ -n "$dlls" ] || fail "$exe imports nothing"
    for dll in $dlls; do
        # (Not a pipe into grep -q: under pipefail, printf writing after grep has matched
        # and gone fails the test at random.)
        [[ " ${system_dlls[*]} " == *" $dll "* ]] || fail "$exe imports $dll, not a DLL of Windows itself"
    done
    for path in "$source_dir" "${XDG_CACHE_HOME:-$HOME/.cache}/tegularis"; do
        ! grep -qaF "$path" "$d/$exe" || fail "$exe holds the build path $path"
    done
    x86_64-w64-mingw32-windres -i "$d/$exe" -O rc -o "$work/$exe.rc" 2>"$work/windres.err" ||
        fail "the resources of $exe cannot be read: $(cat "$work/windres.err")"
    grep -q 'PerMonitorV2' "$work/$exe.rc" && grep -q '>UTF-8<' "$work/$exe.rc" ||
        fail "$exe's manifest lacks per-monitor DPI awareness or the UTF-8 code page"
    grep -q "VALUE \"ProductVersion\", \"$version\"" "$work/$exe.rc" || fail "$exe has no version resource of $version"
done
grep -q 'RT_GROUP_ICON' "$work/tegularis.exe.rc" || fail "tegularis.exe has no icon"
echo "zip contents, subsystems, imports, resources and stamps as expected"
