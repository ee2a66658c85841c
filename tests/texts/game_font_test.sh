#!/usr/bin/env bash
# The game's own font against the catalogues as they are now (every character of every
# text has its glyph), and its checks: a catalogue with a character the source font lacks
# stops the build with the character and the text named; a damaged font is refused.
# Usage: game_font_test.sh PYTHON SUBSET_SCRIPT SOURCE_FONT GAME_FONT PO_DIR
set -euo pipefail
python=$1 script=$2 source=$3 font=$4 po=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$python" "$script" --check "$font" "$po"/*.po "$po"/tegularis.pot ||
  fail "the game's font lacks a glyph the catalogues draw"

# A new translation with a letter IPAGothic has no glyph for (Thai).
cat >"$work/th.po" <<'PO'
msgid ""
msgstr "Content-Type: text/plain; charset=UTF-8\n"

msgid "ゲームスタート"
msgstr "เริ่ม"
PO
if "$python" "$script" "$source" "$work/made.ttf" "$po"/tegularis.pot "$work/th.po" 2>"$work/err"; then
  fail "a font was made without a glyph for Thai"
fi
grep -q "U+0E40 'เ' of \"เริ่ม\" ($work/th.po:5)" "$work/err" || fail "the lacking character is not named: $(cat "$work/err")"
[ ! -e "$work/made.ttf" ] || fail "a font was left behind"
"$python" "$script" --check "$font" "$work/th.po" 2>"$work/err" && fail "the check passed a catalogue the font cannot draw"
grep -q "U+0E40" "$work/err" || fail "the check does not name the character: $(cat "$work/err")"

# A text split over several lines, with escapes, is read whole.
printf 'msgid "a"\nmsgstr ""\n"\\"Ω\\" "\n"鬱"\n' >"$work/split.po"
"$python" "$script" --check "$font" "$work/split.po" 2>"$work/err" && fail "the split text was not read whole"
grep -q "U+9B31 '鬱' of \"\"Ω\" 鬱\"" "$work/err" || fail "the split text is misread: $(cat "$work/err")"

# A damaged font (cut short) and the full font (the original's names) are refused.
head -c 20000 "$font" >"$work/cut.ttf"
"$python" "$script" --check "$work/cut.ttf" "$po"/tegularis.pot 2>"$work/err" && fail "a damaged font passed"
grep -q "not a font" "$work/err" || fail "the damaged font's message: $(cat "$work/err")"
"$python" "$script" --check "$source" "$po"/tegularis.pot 2>"$work/err" && fail "the original font passed as the game's"
grep -q "family is 'IPAGothic'" "$work/err" || fail "the original's name is not refused: $(cat "$work/err")"
echo "the game's font covers every catalogue; its checks see a lacking glyph and a damaged file"
