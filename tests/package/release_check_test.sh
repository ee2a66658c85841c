#!/usr/bin/env bash
# scripts/release refuses, in one line and with a non-zero status, before it builds
# anything: on uncommitted changes, when CMakeLists.txt, debian/changelog, the metainfo and
# NEWS.md disagree on the version or the day, and when the commit of the previous release,
# or of any release before it, is not at hand. Each case is a commit on a scratch clone of
# ROOT at COMMIT.
#   release_check_test.sh ROOT COMMIT
set -euo pipefail
root=$(realpath "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/tegularis-release-check.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

clone=$work/clone
git clone -q --shared "$root" "$clone"
git -C "$clone" checkout -q --detach "$2"
base=$(git -C "$clone" rev-parse HEAD)
metainfo=data/org.tegularis.Tegularis.metainfo.xml
. "$root/scripts/lib/releases.sh"
version=$(project_version <"$clone/CMakeLists.txt")
previous=$(earlier_releases <"$clone/NEWS.md" | sed -n '1s/.* //p')
earliest=$(earlier_releases <"$clone/NEWS.md" | sed -n '$s/.* //p')

check() { (cd "$1" && scripts/release --check) >"$work/out" 2>&1; }
out=$(check "$clone") || fail "scripts/release --check refuses the commit itself: $(cat "$work/out")"

# refused NAME PATTERN [FOLDER]: --check fails with one line that matches PATTERN.
refused() {
    local name=$1 pattern=$2 status=0
    check "${3:-$clone}" || status=$?
    [ "$status" -ne 0 ] || fail "$name: scripts/release --check passes"
    [ "$(wc -l <"$work/out")" -eq 1 ] || fail "$name: not one line: $(cat "$work/out")"
    grep -qE "$pattern" "$work/out" || fail "$name: '$(cat "$work/out")' does not say '$pattern'"
}
# case NAME PATTERN SED_SCRIPT FILE: the commit with FILE edited by SED_SCRIPT is refused.
case_of() {
    local name=$1 pattern=$2 script=$3 file=$4
    git -C "$clone" reset -q --hard "$base"
    sed -i "$script" "$clone/$file"
    git -C "$clone" diff --quiet && fail "$name: the edit changes nothing in $file"
    git -C "$clone" -c user.name=test -c user.email=test@tegularis.org commit -qam "$name"
    refused "$name" "$pattern"
}

while IFS='|' read -r name file script pattern; do
    case_of "$name" "$pattern" "$script" "$file"
done <<EOF2
changelog version|debian/changelog|1s/($version)/(9.9.9)/|debian/changelog's latest entry is 9\.9\.9
changelog date line|debian/changelog|0,/^ -- /{/^ -- /d}|latest entry has no readable date
changelog date|debian/changelog|0,/^ -- /s/  [A-Z][a-z][a-z], [0-9]* [A-Z][a-z]* [0-9]*/  Mon, 01 Jan 2024/|dates $version
metainfo version|$metainfo|0,/<release version="$version"/s//<release version="9.9.9"/|metainfo's latest <release> is 9\.9\.9
metainfo date|$metainfo|0,/\(<release version="$version" date="\)[^"]*"/s//\11999-01-01"/|metainfo dates $version 1999-01-01
NEWS version|NEWS.md|0,/^## $version /s//## 9.9.9 /|NEWS.md's latest release is 9\.9\.9
NEWS date|NEWS.md|0,/^\(## $version (\)[0-9-]*/s//\11999-01-01/|NEWS.md dates $version 1999-01-01
no previous commit|NEWS.md|s/, commit $previous)/)/|names no commit
previous commit unknown|NEWS.md|s/commit $previous/commit $(printf 'f%.0s' {1..40})/|is not in this repository
earliest commit unknown|NEWS.md|s/commit $earliest/commit $(printf 'e%.0s' {1..40})/|is not in this repository
EOF2

# The same commit in a shallow clone: the previous release's commit is missing.
git -C "$clone" reset -q --hard "$base"
git clone -q --depth 1 "file://$clone" "$work/shallow" 2>/dev/null
refused "shallow clone" "$previous, is not in this repository" "$work/shallow"

# Uncommitted changes.
echo "changed" >>"$clone/README.md"
refused "uncommitted change" "uncommitted changes \(README.md\)"
echo "scripts/release --check refuses uncommitted changes, a changelog, metainfo or NEWS.md that disagree, and a previous release whose commit is missing"
