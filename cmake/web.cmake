# The browser build, included by CMakeLists.txt when TEGULARIS_TARGET is web (configured
# with emcmake, scripts/web): SDL2, SDL2_ttf, HarfBuzz and FreeType prebuilt for the browser
# in TEGULARIS_WEB_LIBS, zlib in TEGULARIS_WEB_ZLIB (scripts/web builds both), as
# SDL_LIBRARIES and ZLIB::ZLIB for the platform's libraries and the programs.
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "TEGULARIS_TARGET=web is built with emcmake cmake (scripts/web)")
endif()
set(TEGULARIS_WEB_LIBS "" CACHE PATH "Where the browser's SDL2, SDL2_ttf, HarfBuzz and FreeType are installed")
if(NOT EXISTS "${TEGULARIS_WEB_LIBS}/lib/libSDL2_ttf.a")
  message(FATAL_ERROR "TEGULARIS_WEB_LIBS: no libraries in '${TEGULARIS_WEB_LIBS}' (scripts/web builds them)")
endif()
set(TEGULARIS_WEB_ZLIB "" CACHE PATH "Where the browser's zlib is installed")
if(NOT EXISTS "${TEGULARIS_WEB_ZLIB}/lib/libz.a")
  message(FATAL_ERROR "TEGULARIS_WEB_ZLIB: no zlib in '${TEGULARIS_WEB_ZLIB}' (scripts/web builds it)")
endif()

set(web_libs ${TEGULARIS_WEB_LIBS}/lib)
add_library(web_sdl INTERFACE)
target_include_directories(web_sdl INTERFACE ${TEGULARIS_WEB_LIBS}/include ${TEGULARIS_WEB_LIBS}/include/SDL2)
target_link_libraries(web_sdl INTERFACE
  ${web_libs}/libSDL2_ttf.a ${web_libs}/libharfbuzz.a ${web_libs}/libfreetype.a ${web_libs}/libSDL2.a)
set(SDL_LIBRARIES web_sdl)

# Runs sent as codes, over zlib built for the browser (its own cache: scripts/web).
add_library(ZLIB::ZLIB STATIC IMPORTED)
set_target_properties(ZLIB::ZLIB PROPERTIES
  IMPORTED_LOCATION ${TEGULARIS_WEB_ZLIB}/lib/libz.a
  INTERFACE_INCLUDE_DIRECTORIES ${TEGULARIS_WEB_ZLIB}/include)
