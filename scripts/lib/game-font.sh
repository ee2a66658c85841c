# shellcheck shell=bash
# Sourced by scripts/web and scripts/windows: the note that travels with the game's own
# font (what it was cut from, by which command, how to put the original back).

# shellcheck source=fill-in.sh
. "$(dirname "${BASH_SOURCE[0]}")/fill-in.sh"

# game_font_note LICENCE_FILE RESTORE_JA RESTORE_EN: the note, on standard output.
game_font_note() {
  local source_version debian_version fonttools_version
  source_version=$(/usr/bin/python3 -c 'import sys; from fontTools.ttLib import TTFont
print(TTFont(sys.argv[1], lazy=True)["name"].getDebugName(5).replace("Version ", ""))' \
    /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf)
  debian_version=$(dpkg-query -W -f='${Version}' fonts-ipafont-gothic)
  fonttools_version=$(dpkg-query -W -f='${Version}' python3-fonttools)
  fill_in "$(dirname "${BASH_SOURCE[0]}")/../../data/font/README.txt" \
    @SOURCE_VERSION@ "$source_version" @DEBIAN_VERSION@ "$debian_version" \
    @FONTTOOLS_VERSION@ "$fonttools_version" @LICENCE_FILE@ "$1" @RESTORE_JA@ "$2" @RESTORE_EN@ "$3"
}
