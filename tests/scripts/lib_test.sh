#!/usr/bin/env bash
# The build scripts' shared pieces, each on a scratch folder of its own:
#   lib_test.sh ROOT fill_in | project_version | built_from_commit | build_library
set -euo pipefail
root=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/tegularis-scripts.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# shellcheck source=../../scripts/lib/fill-in.sh
. "$root/scripts/lib/fill-in.sh"
# shellcheck source=../../scripts/lib/releases.sh
. "$root/scripts/lib/releases.sh"
# shellcheck source=../../scripts/lib/from-commit.sh
. "$root/scripts/lib/from-commit.sh"
# shellcheck source=../../scripts/lib/build-library.sh
. "$root/scripts/lib/build-library.sh"

# fails WHAT PATTERN COMMAND...: COMMAND fails, prints nothing and its last word says PATTERN.
fails() {
  local what=$1 pattern=$2 status=0
  shift 2
  "$@" >"$work/out" 2>"$work/err" || status=$?
  [ "$status" -ne 0 ] || fail "$what: accepted"
  [ ! -s "$work/out" ] || fail "$what: printed '$(cat "$work/out")'"
  tail -n 1 "$work/err" | grep -qE "$pattern" || fail "$what: '$(cat "$work/err")' does not end saying '$pattern'"
}
# refused WHAT PATTERN COMMAND...: the same, said in one line.
refused() {
  fails "$@"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$1: not one line: $(cat "$work/err")"
}

test_fill_in() {
  # Every place of each placeholder, values taken as they stand (slashes, ampersands,
  # backslashes, quotes, Japanese), the rest of the bytes kept, a missing last line end too.
  printf "v@VERSION@ {/*sizes*/} @VERSION@\n'font.ttf'\\\\n & \\\\1\nlast" >"$work/in"
  fill_in "$work/in" @VERSION@ '1.2&3\1' "{/*sizes*/}" "{ 'a/b': 3 }" "'font.ttf'" "'ゴシック.ttf'" >"$work/got"
  printf "v1.2&3\\\\1 { 'a/b': 3 } 1.2&3\\\\1\n'ゴシック.ttf'\\\\n & \\\\1\nlast" >"$work/want"
  cmp -s "$work/got" "$work/want" || fail "filled: $(od -c "$work/got" | head)"
  # A file with nothing to fill comes out the same bytes.
  printf 'plain\n\n\n' >"$work/plain"
  fill_in "$work/plain" >"$work/got" && cmp -s "$work/plain" "$work/got" || fail "a file without placeholders changed"

  printf 'TEGULARIS @VERSION@ for @SYSTEM@\n' >"$work/two"
  refused "a placeholder left" "two: @SYSTEM@ is left unfilled" fill_in "$work/two" @VERSION@ 1.2.0
  refused "a value filled nowhere" "two has no @RELEASE@ to fill" \
    fill_in "$work/two" @VERSION@ 1.2.0 @SYSTEM@ Linux @RELEASE@ 1.2.0-abc
  refused "a placeholder without its value" "@SYSTEM@ is given no value" fill_in "$work/two" @VERSION@ 1.2.0 @SYSTEM@
  refused "a file missing" "cannot be read" fill_in "$work/none" @VERSION@ 1.2.0
  echo "fill_in fills every place of every placeholder, keeps every other byte, and refuses one left or one filled nowhere"
}

test_project_version() {
  local line want got
  while IFS='|' read -r line want; do
    got=$(printf '%s\n' "cmake_minimum_required(VERSION 3.25)" "$line" | project_version 2>/dev/null) || got=refused
    [ "$got" = "$want" ] || fail "'$line': $got, not $want"
  done <<'CASES'
project(tegularis VERSION 1.2.0 LANGUAGES CXX)|1.2.0
project(tegularis VERSION 10.0.11)|10.0.11
project(tegularis LANGUAGES CXX)|refused
project(tegularis VERSION .1 LANGUAGES CXX)|refused
project(other VERSION 1.0.0)|refused
CASES
  refused "no version" "no version in CMakeLists.txt's project\(\)" project_version </dev/null
  [ "$(project_version <"$root/CMakeLists.txt")" = "$(sed -n 1p "$root/debian/changelog" | sed 's/.*(\(.*\)).*/\1/')" ] ||
    fail "the tree's version is not the changelog's"
  echo "project_version reads the version of project() and refuses a CMakeLists.txt that names none"
}

test_built_from_commit() {
  export XDG_CACHE_HOME=$work/cache
  local repo=$work/repo first second kept
  git init -q "$repo"
  echo one >"$repo/what"
  git -C "$repo" add what
  GIT_COMMITTER_DATE=@1700000000 git -C "$repo" -c user.name=test -c user.email=test@tegularis.org commit -qm one
  first=$(git -C "$repo" rev-parse HEAD)
  echo two >"$repo/what"
  git -C "$repo" -c user.name=test -c user.email=test@tegularis.org commit -qam two
  second=$(git -C "$repo" rev-parse HEAD)
  echo changed >"$repo/what"  # the work tree is never what is built

  # count_make SRC SUFFIX: what the commit says, with its time, counted in $work/made.
  count_make() {
    echo x >>"$work/made"
    sleep 0.5
    mkdir "$1/out"
    echo "$(cat "$1/what")${2:-} $SOURCE_DATE_EPOCH $(pwd)" >"$1/out/what"
    echo "$1/out"
  }
  # Two at once: one builds, the other waits and takes its work.
  built_from_commit "$repo" "$first" thing count_make -a >"$work/one" &
  built_from_commit "$repo" "$first" thing count_make -a >"$work/two"
  wait $!
  kept=$XDG_CACHE_HOME/tegularis/releases/$first/thing
  [ "$(cat "$work/one")" = "$kept" ] && [ "$(cat "$work/two")" = "$kept" ] ||
    fail "printed $(cat "$work/one") and $(cat "$work/two"), not $kept"
  [ "$(wc -l <"$work/made")" -eq 1 ] || fail "built $(wc -l <"$work/made") times"
  read -r what epoch dir <"$kept/what"
  [ "$what $epoch" = "one-a 1700000000" ] || fail "built '$what $epoch', not from the first commit at its time"
  [ ! -e "$dir" ] || fail "the commit's files were left in $dir"
  built_from_commit "$repo" "$first" thing count_make -a >/dev/null
  [ "$(wc -l <"$work/made")" -eq 1 ] || fail "built again though kept"
  [ "$(built_from_commit "$repo" "$second" thing count_make)" = "${kept/$first/$second}" ] ||
    fail "the second commit's not kept apart"
  [ "$(cut -d' ' -f1 "$XDG_CACHE_HOME/tegularis/releases/$second/thing/what")" = two ] ||
    fail "the second commit's is not built from it"

  # A build that fails, or makes nothing, keeps nothing and says so; the next one builds.
  broken_make() { echo "the compiler stopped" >&2; return 1; }
  empty_make() { echo "$1/nothing"; }
  fails "a failed build" "broken did not build from commit $second" built_from_commit "$repo" "$second" broken broken_make
  grep -q "the compiler stopped" "$work/err" || fail "the build's own words are not shown"
  [ ! -e "$XDG_CACHE_HOME/tegularis/releases/$second/broken" ] || fail "a failed build was kept"
  fails "nothing made" "empty did not build from commit $second" built_from_commit "$repo" "$second" empty empty_make
  refused "an unknown commit" "is not in $repo" built_from_commit "$repo" "$(printf 'f%.0s' {1..40})" thing count_make
  echo "built_from_commit builds a commit's once, a second caller waiting for the first, and keeps no failed build"
}

test_build_library() {
  # A library of one function, into a build folder whose parents do not exist yet.
  mkdir -p "$work/src"
  cat >"$work/src/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(tiny C)
option(TINY_BROKEN "" OFF)
if(TINY_BROKEN)
  message(FATAL_ERROR "tiny: no such option")
endif()
add_library(tiny tiny.c)
install(TARGETS tiny)
CMAKE
  echo 'int tiny(void) { return 1; }' >"$work/src/tiny.c"
  build_library tiny "$work/src" "$work/b/tiny" cmake -DCMAKE_INSTALL_PREFIX="$work/prefix" \
    -DBUILD_SHARED_LIBS=OFF 2>"$work/err" || fail "the library did not build: $(cat "$work/err")"
  [ -f "$work/prefix/lib/libtiny.a" ] || fail "not installed: $(find "$work/prefix" 2>&1)"
  grep -q "Install configuration" "$work/b/tiny.log" || fail "the log is not kept beside the build"
  # A configuration that fails shows the end of its log and stops.
  fails "a failed configuration" "tiny did not configure" \
    build_library tiny "$work/src" "$work/b/broken" cmake -DTINY_BROKEN=ON
  grep -q "tiny: no such option" "$work/err" || fail "the log's end is not shown: $(cat "$work/err")"
  echo "build_library configures, builds and installs a library, and shows the end of its log where a step fails"
}

"test_$2"
