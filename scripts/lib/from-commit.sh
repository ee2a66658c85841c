# shellcheck shell=bash
# Sourced by the scripts that start from an earlier release: what its commit builds (its
# package, its page, its replay tool), built once from that commit's own files and kept by
# the commit's id, outside the clone.

# built_from_commit REPO COMMIT NAME MAKE [ARG...]: prints the path of NAME as COMMIT of the
# git repository REPO builds it, kept in
# ${XDG_CACHE_HOME:-$HOME/.cache}/tegularis/releases/COMMIT/NAME (NAME, a file's or a
# folder's name). Where it is not there yet, MAKE SRC ARG... makes it, with the commit's
# files in SRC (a fresh folder, removed after) and SOURCE_DATE_EPOCH the commit's time, and
# prints the path of what it made, which takes NAME's place whole or not at all. One build
# of a NAME at a time on the machine: a second run waits for the first and takes its work.
built_from_commit() {
  local repo=$1 commit=$2 name=$3 make=$4 who=${0##*/}
  shift 4
  local cache=${XDG_CACHE_HOME:-$HOME/.cache}/tegularis/releases
  local kept=$cache/$commit/$name
  git -C "$repo" cat-file -e "$commit^{commit}" 2>/dev/null ||
    { echo "$who: the commit $commit is not in $repo (a shallow clone?): fetch the full history" >&2; return 1; }
  mkdir -p "$cache/$commit"
  (
    set -eo pipefail
    flock 9
    [ -e "$kept" ] && exit 0
    echo "$who: building $name from commit $commit (once; kept in $cache)" >&2
    local scratch made t0=$SECONDS epoch
    epoch=$(git -C "$repo" log -1 --format=%ct "$commit")
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    mkdir "$scratch/src"
    git -C "$repo" archive --format=tar "$commit" | tar -x -C "$scratch/src"
    made=$(cd "$scratch/src" && SOURCE_DATE_EPOCH=$epoch "$make" "$scratch/src" "$@") &&
      [ -n "$made" ] && [ -e "$made" ] ||
      { echo "$who: $name did not build from commit $commit" >&2; exit 1; }
    rm -rf "$kept".*  # what a copy cut short left
    cp -r "$made" "$kept.$$"
    mv -T "$kept.$$" "$kept"
    echo "$who: $name of commit $commit built in $((SECONDS - t0)) s" >&2
  ) 9>"$cache/$commit-$name.lock" >&2 || return 1
  echo "$kept"
}
