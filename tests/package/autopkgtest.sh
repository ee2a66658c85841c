#!/usr/bin/env bash
# The tests of debian/tests, run by autopkgtest against the package in a fresh Debian 12:
# the cached minimal Debian (minbase.sh) unpacked anew by the unshare runner, where
# autopkgtest installs the package with what the tests depend on, from the archive.
#   autopkgtest.sh DEB SOURCE_DIR
# The unshare runner maps the testbed's users to a range of the host's subordinate ids
# (/etc/subuid, /etc/subgid, through uidmap's newuidmap). The host's files name no range for
# root, so the test gives it one in a mount namespace of its own: the host is not changed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/minbase.sh"
deb=$(realpath "$1")
source_dir=$(realpath "$2")
fail() { echo "FAIL: $*" >&2; exit 1; }

tarball=$(minbase_tarball) || fail "no minimal Debian 12"
work=$(mktemp -d "${TMPDIR:-/tmp}/tegularis-autopkgtest.XXXXXX")
trap 'rm -rf --one-file-system "$work"' EXIT
echo "root:1000000:65536" >"$work/subid"

status=0
unshare --mount --propagation private /bin/sh -c '
    mount --bind "$1/subid" /etc/subuid && mount --bind "$1/subid" /etc/subgid &&
    exec autopkgtest --output-dir "$1/out" --setup-commands "apt-get update" \
        "$2" "$3/" -- unshare --tarball "$4" --release bookworm --prefix "$1/testbed."' \
    sh "$work" "$deb" "$source_dir" "$tarball" >"$work/log" 2>&1 || status=$?
# autopkgtest's own summary: one line per test with PASS, FAIL, SKIP or an error.
summary=$(cat "$work/out/summary" 2>/dev/null || true)
if [ "$status" -ne 0 ] || ! grep -q . <<<"$summary" || grep -qv ' PASS' <<<"$summary"; then
    tail -n 60 "$work/log" >&2
    fail "autopkgtest ended with status $status${summary:+: $summary}"
fi
echo "autopkgtest (unshare runner), every test passes:"
sed 's/^/  /' <<<"$summary"
grep -h -e '^tegularis-replay replays ' -e '^the installed game ' "$work/out/log" | sed 's/^/  /' || true
