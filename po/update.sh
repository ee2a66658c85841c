#!/usr/bin/env bash
# Extracts every text the game draws from the sources into po/tegularis.pot (the Japanese
# text is the key) and merges it into each po/LANG.po, where a translator then fills in
# what is new. Needs gettext (xgettext, msgmerge).
set -euo pipefail
cd "$(dirname "$0")/.."
# The texts are those given to draw_text and draw_text_fmt, and those marked N_() in the
# tables they are drawn from; comments starting "TRANSLATORS:" go along with them.
git ls-files 'src/*.cpp' | LC_ALL=C sort |
  xgettext --files-from=- --language=C++ --from-code=UTF-8 --keyword= \
    --keyword=draw_text:3 --keyword=draw_text_fmt:4 --keyword=N_ \
    --add-comments=TRANSLATORS: --package-name=TEGULARIS \
    --msgid-bugs-address=developers@tegularis.org \
    --copyright-holder="The TEGULARIS developers" -o po/tegularis.pot
for po in po/*.po; do
  [ -e "$po" ] || continue
  msgmerge --quiet --update --backup=none --no-fuzzy-matching "$po" po/tegularis.pot
done
