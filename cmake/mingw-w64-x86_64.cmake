# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (posix threads, for
# std::thread). Libraries are looked up only in MinGW's own tree and in the folder of the
# libraries built for it (TEGULARIS_MINGW_PREFIX, or the environment variable of that name),
# never among the build machine's own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

if(NOT TEGULARIS_MINGW_PREFIX AND DEFINED ENV{TEGULARIS_MINGW_PREFIX})
  set(TEGULARIS_MINGW_PREFIX "$ENV{TEGULARIS_MINGW_PREFIX}")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TEGULARIS_MINGW_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${TEGULARIS_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Everything is linked statically: MinGW's zlib as libz.a, not through zlib1.dll.
set(ZLIB_USE_STATIC_LIBS ON)
