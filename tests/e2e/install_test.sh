#!/usr/bin/env bash
# `cmake --install` into a staging folder (DESTDIR): the game, the replay tool, their manual
# pages, the desktop entry, the icon in the hicolor theme and the AppStream metainfo land in
# their places and validate.
set -euo pipefail
build=$1
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$stage" cmake --install "$build" --prefix /usr >"$stage.log" 2>&1 || { cat "$stage.log"; rm -f "$stage.log"; fail "install failed"; }
rm -f "$stage.log"
root="$stage/usr"
id=org.tegularis.Tegularis
for f in bin/tegularis bin/tegularis-replay; do
    [ -x "$root/$f" ] || fail "no executable $root/$f"
done
for f in share/man/man6/tegularis.6 share/man/man6/tegularis-replay.6 "share/applications/$id.desktop" "share/icons/hicolor/scalable/apps/$id.svg" "share/metainfo/$id.metainfo.xml"; do
    [ -s "$root/$f" ] || fail "missing $f"
done

desktop-file-validate "$root/share/applications/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"
# The metainfo, the desktop entry and the icon agree with each other.
appstreamcli validate-tree --no-net "$root" || fail "appstreamcli validate-tree"
echo "installed and validated"
