#!/usr/bin/env bash
# The tests of debian/tests, run by autopkgtest against the packages in a fresh Debian 12:
# the cached minimal Debian (minbase.sh) unpacked anew by the unshare runner, where
# autopkgtest installs the packages with what the tests depend on, from the archive.
#   autopkgtest.sh DEB... SOURCE_DIR
# The unshare runner maps the testbed's users to a range of the host's subordinate ids
# (/etc/subuid, /etc/subgid, through uidmap's newuidmap). The host's files name no range for
# root, so the test gives it one in a mount namespace of its own: the host is not changed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/minbase.sh"
[ $# -ge 2 ] || { echo "usage: autopkgtest.sh DEB... SOURCE_DIR" >&2; exit 2; }
debs=()
while [ $# -gt 1 ]; do debs+=("$(realpath "$1")"); shift; done
source_dir=$(realpath "$1")
fail() { echo "FAIL: $*" >&2; exit 1; }

tarball=$(minbase_tarball) || fail "no minimal Debian 12"
work=$(mktemp -d "${TMPDIR:-/tmp}/tegularis-autopkgtest.XXXXXX")
trap 'rm -rf --one-file-system "$work"' EXIT
echo "root:1000000:65536" >"$work/subid"

status=0
# A runner that cannot start its testbed may wait for ever: a bounded time, then a failure.
timeout --kill-after=30 "${AUTOPKGTEST_TIMEOUT:-1200}" unshare --mount --propagation private /bin/sh -c '
    mount --bind "$1/subid" /etc/subuid && mount --bind "$1/subid" /etc/subgid &&
    work=$1 && tarball=$2 && shift 2 &&
    exec autopkgtest --output-dir "$work/out" --setup-commands "apt-get update" \
        "$@" -- unshare --tarball "$tarball" --release bookworm --prefix "$work/testbed."' \
    sh "$work" "$tarball" "${debs[@]}" "$source_dir/" >"$work/log" 2>&1 || status=$?
# autopkgtest's own summary: one line per test with PASS, FAIL, SKIP or an error.
summary=$(cat "$work/out/summary" 2>/dev/null || true)
if [ "$status" -ne 0 ] || ! grep -q . <<<"$summary" || grep -qv ' PASS' <<<"$summary"; then
    tail -n 60 "$work/log" >&2
    fail "autopkgtest ended with status $status${summary:+: $summary}"
fi
echo "autopkgtest (unshare runner), every test passes:"
sed 's/^/  /' <<<"$summary"
grep -h -e '^tegularis-replay replays ' -e '^the installed game ' -e "^the board's service" "$work/out/log" |
    sed 's/^/  /' || true
