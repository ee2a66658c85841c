# The Windows build, included by CMakeLists.txt when TEGULARIS_TARGET is windows: cross-
# compiled with MinGW-w64 (-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake) over the
# static SDL2, SDL2_ttf, FreeType and HarfBuzz that scripts/windows builds into
# TEGULARIS_MINGW_PREFIX. Every program is linked statically, the C++ and MinGW runtimes
# included, so that it imports only Windows' own DLLs; no path of the building machine is
# compiled in, and the PE headers carry no time stamp.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Windows")
  message(FATAL_ERROR "TEGULARIS_TARGET=windows is cross-compiled: -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake")
endif()
if(NOT EXISTS "${TEGULARIS_MINGW_PREFIX}/lib/libSDL2_ttf.a")
  message(FATAL_ERROR "TEGULARIS_MINGW_PREFIX: no libraries built for Windows in '${TEGULARIS_MINGW_PREFIX}' (scripts/windows builds them)")
endif()
enable_language(RC)
include(${CMAKE_SOURCE_DIR}/cmake/game_font.cmake)  # the zip's font

set(ENV{PKG_CONFIG_LIBDIR} "${TEGULARIS_MINGW_PREFIX}/lib/pkgconfig:/usr/x86_64-w64-mingw32/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
find_package(PkgConfig REQUIRED)
# SDL2_ttf installs no pkg-config file for Windows: it comes first, then what it needs.
pkg_check_modules(WINDOWS_SDL REQUIRED harfbuzz sdl2)
# SDL's own main() and -mwindows are left out: the game keeps its main(), and only the game
# is a GUI program (the replay tool is a console one).
set(windows_sdl_libs -lSDL2_ttf ${WINDOWS_SDL_STATIC_LDFLAGS})
list(REMOVE_ITEM windows_sdl_libs -lSDL2main -mwindows -lmingw32)
add_library(windows_sdl INTERFACE)
target_include_directories(windows_sdl INTERFACE ${WINDOWS_SDL_STATIC_INCLUDE_DIRS})
target_compile_definitions(windows_sdl INTERFACE SDL_MAIN_HANDLED)
target_link_libraries(windows_sdl INTERFACE ${windows_sdl_libs})
set(SDL_LIBRARIES windows_sdl)

add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}/= -ffile-prefix-map=${CMAKE_BINARY_DIR}/=)
add_link_options(-static -s -Wl,--no-insert-timestamp)

# The programs' resources: the manifest (per-monitor DPI, UTF-8), the version and, for the
# game, the icon. Run once every target exists.
function(tegularis_windows_programs)
  set(VERSION ${PROJECT_VERSION})
  set(VERSION4 ${PROJECT_VERSION}.0)
  set(V1 ${PROJECT_VERSION_MAJOR})
  set(V2 ${PROJECT_VERSION_MINOR})
  set(V3 ${PROJECT_VERSION_PATCH})
  set(data ${CMAKE_SOURCE_DIR}/data/windows)
  set(MANIFEST ${CMAKE_BINARY_DIR}/windows/tegularis.manifest)
  configure_file(${data}/tegularis.manifest ${MANIFEST} @ONLY)
  foreach(program tegularis tegularis-replay)
    set(NAME ${program})
    if(program STREQUAL "tegularis")
      set(DESCRIPTION "TEGULARIS")
      set(ICON_LINE "1 ICON \"${data}/tegularis.ico\"")
    else()
      set(DESCRIPTION "TEGULARIS replay tool")
      set(ICON_LINE "")
    endif()
    configure_file(${data}/tegularis.rc.in ${CMAKE_BINARY_DIR}/windows/${program}.rc @ONLY)
    target_sources(${program} PRIVATE ${CMAKE_BINARY_DIR}/windows/${program}.rc)
    set_property(SOURCE ${CMAKE_BINARY_DIR}/windows/${program}.rc TARGET_DIRECTORY ${program}
      APPEND PROPERTY OBJECT_DEPENDS ${MANIFEST} ${data}/tegularis.ico)
  endforeach()
  set_target_properties(tegularis PROPERTIES WIN32_EXECUTABLE ON)
  target_sources(tegularis-replay PRIVATE ${CMAKE_SOURCE_DIR}/tools/replay/windows_stdio.cpp)
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL tegularis_windows_programs)
