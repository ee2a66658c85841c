#!/usr/bin/env bash
# piuparts on the package, in a fresh Debian 12 from the cached minimal Debian (minbase.sh):
# install and purge leave the system as it was; with the previous release's package, that
# one installs with apt, the new one upgrades it, and the files the previous one owned are
# the new one's or gone (piuparts/*_upgrade), and purging leaves nothing.
#   piuparts_test.sh DEB [PREVIOUS_DEB]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/minbase.sh"
deb=$(realpath "$1")
fail() { echo "FAIL: $*" >&2; exit 1; }

tarball=$(minbase_tarball) || fail "no minimal Debian 12"
work=$(mktemp -d "${TMPDIR:-/tmp}/tegularis-piuparts.XXXXXX")
trap 'rm -rf --one-file-system "$work"' EXIT
options=(--basetgz "$tarball" --distribution bookworm --mirror http://deb.debian.org/debian
         --tmpdir "$work" --scriptsdir "$here/piuparts" --log-file "$work/log")
if [ $# -ge 2 ]; then
    # The previous package in a repository of its own that the chroot sees, so that piuparts
    # installs it by name as from the archive before it upgrades to the new one.
    mkdir "$work/previous"
    cp "$(realpath "$2")" "$work/previous/"
    (cd "$work/previous" && dpkg-scanpackages --multiversion . >Packages 2>/dev/null)
    options+=(--bindmount "$work/previous" --extra-repo "deb [trusted=yes] file://$work/previous ./")
else
    options+=(--no-upgrade-test)
fi
status=0
piuparts "${options[@]}" "$deb" >/dev/null 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
    # What failed, once each; else the end of the log.
    if ! grep -e 'FAIL' -e 'ERROR' "$work/log" | sed 's/^ *//' | awk '!seen[$0]++' | head -n 20 >&2; then
        tail -n 40 "$work/log" >&2
    fi
    fail "piuparts ended with status $status"
fi
grep -q 'PASS: Installation and purging test' "$work/log" || fail "piuparts did not pass install and purge"
if [ $# -ge 2 ]; then
    grep -q 'PASS: Installation, upgrade and purging tests' "$work/log" ||
        fail "piuparts did not test the upgrade: $(grep -m1 "upgrade" "$work/log")"
    grep -m1 'leaves nothing of' "$work/log" | sed 's/^.*\(the upgrade \)/\1/' || true
fi
grep -h -e 'PASS:' "$work/log" | sed 's/^.*PASS:/piuparts PASS:/'
