#!/usr/bin/env bash
# Extracts every text the game draws from the sources into po/tegularis.pot (the Japanese
# text is the key) and merges it into each po/LANG.po, where a translator then fills in
# what is new. Needs gettext (xgettext, msgmerge, msgfmt).
#
#   po/update.sh           update the template and the catalogues
#   po/update.sh --check   change nothing; fail, naming the texts, when the template or a
#                          catalogue is behind the sources, or a catalogue is incomplete
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-update}
case "$mode" in update|--check) ;; *) echo "usage: po/update.sh [--check]" >&2; exit 2 ;; esac

# The texts are those given to draw_text and draw_text_fmt, and those marked N_() in the
# tables they are drawn from; comments starting "TRANSLATORS:" go along with them.
extract() {
  git ls-files 'src/*.cpp' | LC_ALL=C sort |
    xgettext --files-from=- --language=C++ --from-code=UTF-8 --keyword= \
      --keyword=draw_text:3 --keyword=draw_text_fmt:4 --keyword=N_ \
      --add-comments=TRANSLATORS: --package-name=TEGULARIS \
      --msgid-bugs-address=developers@tegularis.org \
      --copyright-holder="The TEGULARIS developers" -o "$1"
}

if [ "$mode" = update ]; then
  extract po/tegularis.pot
  for po in po/*.po; do
    [ -e "$po" ] || continue
    msgmerge --quiet --update --backup=none --no-fuzzy-matching "$po" po/tegularis.pot
  done
  exit 0
fi

# The keys of a template or catalogue, one per line (obsolete entries left out).
keys() { msgattrib --no-obsolete --no-wrap "$1" | msgcat --no-wrap --sort-output - |
           sed -n 's/^msgid "\(.*\)"$/\1/p' | sed '/^$/d'; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
extract "$work/sources.pot"
status=0
compare() {  # compare WHAT A B: the keys of A and of B must be the same
  if ! diff <(keys "$2") <(keys "$3") >"$work/diff"; then
    echo "po: $1 (< only in $2, > only in $3):" >&2
    cat "$work/diff" >&2
    status=1
  fi
}
compare "the template is behind the sources; run po/update.sh" "$work/sources.pot" po/tegularis.pot
for po in po/*.po; do
  compare "$po does not hold the template's texts; run po/update.sh" po/tegularis.pot "$po"
  msgfmt --check --statistics -o /dev/null "$po" 2>"$work/stats" || { cat "$work/stats" >&2; status=1; }
  if grep -qE 'fuzzy|untranslated' "$work/stats"; then
    echo "po: $po is incomplete: $(cat "$work/stats")" >&2
    status=1
  fi
  if [ -n "$(msgattrib --only-obsolete "$po")" ]; then
    echo "po: $po keeps obsolete entries (#~); run po/update.sh and remove them" >&2
    status=1
  fi
done
[ $status -eq 0 ] && echo "po: the template and $(ls po/*.po | wc -l) catalogue(s) match the sources"
exit $status
