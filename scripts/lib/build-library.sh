# shellcheck shell=bash
# Sourced by the scripts that cross-compile the game: one library, from the Debian source
# package debian_source unpacked, configured, built and installed by CMake.

# build_library NAME SRC BUILD CMAKE [ARG...]: configures the sources in SRC in the folder
# BUILD with the command CMAKE ARG... (cmake or emcmake cmake and the options: the toolchain,
# the install prefix, what to leave out), builds the library and installs it. The log goes
# to BUILD.log; where a step fails its last lines are shown and the call fails.
build_library() {
  local name=$1 src=$2 build=$3 jobs=$(( $(nproc) < 2 ? $(nproc) : 2 ))
  shift 3
  echo "${0##*/}: building $name" >&2
  mkdir -p "$build"
  "$@" -S "$src" -B "$build" >"$build.log" 2>&1 ||
    { tail -n 40 "$build.log" >&2; echo "${0##*/}: $name did not configure" >&2; return 1; }
  { cmake --build "$build" -j"$jobs" && cmake --install "$build"; } >>"$build.log" 2>&1 ||
    { tail -n 40 "$build.log" >&2; echo "${0##*/}: $name did not build" >&2; return 1; }
}
