#!/usr/bin/env bash
# The upgrade check fails when it should: a previous package whose conffile the new one
# drops (dpkg keeps it, and its folder, as obsolete) makes piuparts_test.sh fail and name
# both, while a file the new package merely stops shipping (dpkg removes it) is not named.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/tegularis-leftover.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# fixture VERSION FILE...: a package "tegularis" of that version holding the FILEs; those
# under /etc are its conffiles.
fixture() {
    local version=$1 dir=$work/tegularis-$1 f
    shift
    mkdir -p "$dir/DEBIAN"
    for f in "$@"; do
        mkdir -p "$dir$(dirname "$f")"
        echo "$f of $version" >"$dir$f"
        case $f in /etc/*) echo "$f" >>"$dir/DEBIAN/conffiles" ;; esac
    done
    printf 'Package: tegularis\nVersion: %s\nArchitecture: all\nMaintainer: Test <test@tegularis.org>\nDescription: upgrade fixture\n' \
        "$version" >"$dir/DEBIAN/control"
    dpkg-deb --root-owner-group -b "$dir" "$work/tegularis_${version}_all.deb" >/dev/null
}
fixture 0.1 /etc/tegularis/old.conf /usr/share/tegularis/kept /usr/share/tegularis/dropped
fixture 0.2 /usr/share/tegularis/kept

status=0
bash "$here/piuparts_test.sh" "$work/tegularis_0.2_all.deb" "$work/tegularis_0.1_all.deb" >"$work/out" 2>&1 ||
    status=$?
[ "$status" -ne 0 ] || { cat "$work/out" >&2; fail "an upgrade that leaves a file behind passes"; }
grep -q 'left the conffile /etc/tegularis/old.conf behind' "$work/out" &&
    grep -q 'left /etc/tegularis behind' "$work/out" ||
    { cat "$work/out" >&2; fail "the upgrade check does not name the conffile left behind"; }
! grep -q '/usr/share/tegularis/dropped' "$work/out" ||
    { cat "$work/out" >&2; fail "the upgrade check names a file dpkg removed"; }
echo "an upgrade that leaves a file of the previous package behind fails the piuparts test"
