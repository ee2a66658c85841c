# The game's own font for the page and the Windows zip, and for the checks that it draws
# as the full one: the glyphs of every catalogue's texts and of the keys' labels, cut from
# Debian's IPAGothic by tools/font/subset_font.py (Debian's python3-fonttools) into
# ${CMAKE_BINARY_DIR}/font/tegularis-gothic.ttf (GAME_FONT), target game_font. The
# catalogues are read as they are at build time: a new one is in the next build's font.
include_guard(GLOBAL)
set(GAME_FONT_SOURCE /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf CACHE FILEPATH
    "The font the game's own is cut from (Debian's fonts-ipafont-gothic)")
# Debian's own interpreter, which has Debian's fontTools (not one a user put first in PATH).
find_program(GAME_FONT_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
set(GAME_FONT ${CMAKE_BINARY_DIR}/font/tegularis-gothic.ttf)
set(GAME_FONT_SCRIPT ${PROJECT_SOURCE_DIR}/tools/font/subset_font.py)
file(GLOB GAME_FONT_CATALOGUES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/po/*.po)
list(APPEND GAME_FONT_CATALOGUES ${PROJECT_SOURCE_DIR}/po/tegularis.pot)
add_custom_command(OUTPUT ${GAME_FONT}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/font
  COMMAND ${GAME_FONT_PYTHON} ${GAME_FONT_SCRIPT} ${GAME_FONT_SOURCE} ${GAME_FONT} ${GAME_FONT_CATALOGUES}
  DEPENDS ${GAME_FONT_SCRIPT} ${GAME_FONT_SOURCE} ${GAME_FONT_CATALOGUES}
  COMMENT "Cutting the game's font from IPAGothic")
add_custom_target(game_font ALL DEPENDS ${GAME_FONT})
