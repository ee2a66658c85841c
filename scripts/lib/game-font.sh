# shellcheck shell=bash
# Sourced by scripts/web and scripts/windows: the note that travels with the game's own
# font (what it was cut from, by which command, how to put the original back).

# game_font_note LICENCE_FILE RESTORE_JA RESTORE_EN: the note, on standard output.
game_font_note() {
  local source_version debian_version fonttools_version
  source_version=$(/usr/bin/python3 -c 'import sys; from fontTools.ttLib import TTFont
print(TTFont(sys.argv[1], lazy=True)["name"].getDebugName(5).replace("Version ", ""))' \
    /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf)
  debian_version=$(dpkg-query -W -f='${Version}' fonts-ipafont-gothic)
  fonttools_version=$(dpkg-query -W -f='${Version}' python3-fonttools)
  # (Replacements through awk: the texts hold slashes and ampersands.)
  awk -v sv="$source_version" -v dv="$debian_version" -v fv="$fonttools_version" -v lf="$1" \
      -v rj="$2" -v re="$3" '{
    gsub(/@SOURCE_VERSION@/, sv); gsub(/@DEBIAN_VERSION@/, dv); gsub(/@FONTTOOLS_VERSION@/, fv)
    gsub(/@LICENCE_FILE@/, lf); gsub(/@RESTORE_JA@/, rj); gsub(/@RESTORE_EN@/, re); print }' \
    "$(dirname "${BASH_SOURCE[0]}")/../../data/font/README.txt"
}
