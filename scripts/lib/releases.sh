# shellcheck shell=bash
# Sourced by the scripts and the release tests: the version a tree names and the releases
# NEWS.md names.

# project_version < CMakeLists.txt: the version its project() names; says so in one line
# and fails where it names none.
project_version() {
  local version
  version=$(sed -n 's/^project(tegularis VERSION \([0-9][0-9.]*\)[ )].*/\1/p' | head -n 1)
  [ -n "$version" ] || { echo "${0##*/}: no version in CMakeLists.txt's project()" >&2; return 1; }
  echo "$version"
}

# earlier_releases < NEWS.md: a line "VERSION COMMIT" for each release below the newest,
# newest first; COMMIT is missing where the heading names none (it should read
# "## VERSION (DATE, commit FULL-ID)").
earlier_releases() {
  grep '^## ' | tail -n +2 |
    sed -e 's/^## \([^ ]*\) .*commit \([0-9a-f]\{40\}\)).*/\1 \2/' -e t -e 's/^## \([^ ]*\).*/\1/'
}
