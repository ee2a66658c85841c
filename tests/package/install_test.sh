#!/usr/bin/env bash
# The Debian package as a player meets it: into a fresh minimal Debian 12 (a chroot of the
# cached debootstrap tarball) it installs with apt-get, which pulls its dependencies from
# the archive; there the replay tool replays every recorded route to its goal, the game
# opens its window on an Xvfb and shows the title pixel for pixel as the installed replay
# tool draws it, and apt-get remove, then autoremove, leave nothing of it behind.
#   install_test.sh DEB ROUTES_DIR
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/lib.sh"
. "$here/minbase.sh"
deb=$(realpath "$1")
routes=$(realpath "$2")
package=tegularis
version=$(dpkg-deb -f "$deb" Version)

cache="${XDG_CACHE_HOME:-$HOME/.cache}/tegularis/debian12-apt-archives"
chroot_dir=$(mktemp -d "${TMPDIR:-/tmp}/tegularis-chroot.XXXXXX")
sysroot=$chroot_dir/root

# Whatever happens: the game ends, /proc is unmounted, and the folder is deleted without
# ever crossing into a mount.
teardown() {
    if [ -n "$game_pid" ]; then kill -KILL "$game_pid" 2>/dev/null || true; fi
    if mountpoint -q "$sysroot/proc"; then
        umount "$sysroot/proc" 2>/dev/null || umount -l "$sysroot/proc" || true
    fi
    if grep -q " $chroot_dir/" /proc/self/mounts; then
        echo "package test: mounts remain under $chroot_dir; not deleting it" >&2
    else
        rm -rf --one-file-system "$chroot_dir"
    fi
    cleanup
}
trap teardown EXIT
trap 'exit 1' INT TERM HUP

# in_chroot COMMAND...: runs it in the chroot with a clean environment, as root's login
# would give it (/usr/games on the PATH).
in_chroot() {
    chroot "$sysroot" /usr/bin/env -i HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin:/usr/games \
        ${DISPLAY:+DISPLAY=$DISPLAY} "$@"
}
# apt_chroot ARGS...: apt-get in the chroot, its output in the log, shown when it fails.
apt_chroot() {
    in_chroot apt-get -y -q "$@" >"$chroot_dir/apt.log" 2>&1 ||
        { tail -n 30 "$chroot_dir/apt.log" >&2; fail "apt-get $* failed in the chroot"; }
}
installed_packages() {
    in_chroot dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" {print $2}' | sort
}

tarball=$(minbase_tarball) || fail "no minimal Debian 12"
mkdir "$sysroot"
tar --numeric-owner -C "$sysroot" -xzf "$tarball"
mount -t proc proc "$sysroot/proc"
cp /etc/resolv.conf "$sysroot/etc/resolv.conf"
# dpkg need not sync every file of a system thrown away afterwards.
echo force-unsafe-io >"$sysroot/etc/dpkg/dpkg.cfg.d/tegularis-test"
# No service starts in the chroot, as is usual for one.
printf '#!/bin/sh\nexit 101\n' >"$sysroot/usr/sbin/policy-rc.d"
chmod +x "$sysroot/usr/sbin/policy-rc.d"
# Packages downloaded by an earlier run are not downloaded again.
mkdir -p "$cache"
cp "$cache"/*.deb "$sysroot/var/cache/apt/archives/" 2>/dev/null || true
cp "$deb" "$sysroot/tmp/"

# --- install -----------------------------------------------------------------------------
before=$(installed_packages)
apt_chroot update
apt_chroot install "./tmp/$(basename "$deb")"
# The cache keeps what the archive still has, no more.
apt_chroot autoclean
for f in "$sysroot"/var/cache/apt/archives/*.deb; do
    [ -e "$f" ] || continue
    [ -e "$cache/${f##*/}" ] || { cp "$f" "$cache/.${f##*/}.$$" && mv "$cache/.${f##*/}.$$" "$cache/${f##*/}"; }
done
for f in "$cache"/*.deb; do
    if [ -e "$f" ] && [ ! -e "$sysroot/var/cache/apt/archives/${f##*/}" ]; then rm -f "$f"; fi
done
[ "$(in_chroot dpkg-query -W -f='${db:Status-Abbrev}${Version}' "$package")" = "ii $version" ] ||
    fail "$package $version is not installed"
in_chroot dpkg-query -W -f='${db:Status-Abbrev}' fonts-ipafont-gothic | grep -q '^ii' ||
    fail "the font package was not pulled in"
for f in /usr/games/tegularis /usr/bin/tegularis-replay \
         /usr/share/man/man6/tegularis.6.gz /usr/share/man/man6/tegularis-replay.6.gz \
         /usr/share/applications/org.tegularis.Tegularis.desktop \
         /usr/share/icons/hicolor/scalable/apps/org.tegularis.Tegularis.svg \
         /usr/share/metainfo/org.tegularis.Tegularis.metainfo.xml \
         /usr/share/doc/tegularis/copyright /usr/share/doc/tegularis/changelog.gz; do
    [ -s "$sysroot$f" ] || fail "the package did not install $f"
done
in_chroot dpkg -L "$package" >"$chroot_dir/files"
echo "installed with its dependencies: $(comm -13 <(echo "$before") <(installed_packages) | wc -l) packages"

for tool in tegularis tegularis-replay; do
    out=$(in_chroot "$tool" --version 2>&1) || fail "$tool --version failed: $out"
    grep -qF "$version" <<<"$out" || fail "$tool --version says '$out', not $version"
done

# --- every recorded route, replayed by the installed tool --------------------------------
mkdir "$sysroot/tmp/routes"
cp "$routes"/goal-*.txt "$sysroot/tmp/routes/"
count=0
for route in "$sysroot"/tmp/routes/goal-*.txt; do
    name=$(basename "$route" .txt)
    goal=$((10#${name#goal-}))
    score=$(sed -n 's/^# Total score: \(-\{0,1\}[0-9]\{1,\}\)$/\1/p' "$route")
    last=$(in_chroot tegularis-replay --quiet "/tmp/routes/$name.txt") || fail "$name: the replay failed"
    grep -q '"scene":5,' <<<"$last" && grep -q "\"goal_id\":$goal," <<<"$last" &&
        grep -q "\"total_score\":$score," <<<"$last" ||
        fail "$name: does not end on the result screen of goal $goal with $score: ${last:0:200}"
    count=$((count + 1))
done
[ "$count" -gt 0 ] || fail "no route in $routes"
echo "the installed tegularis-replay replays $count routes to their goals"

# --- the window --------------------------------------------------------------------------
printf '.\n' >"$sysroot/tmp/title.replay"
in_chroot tegularis-replay --quiet --shot 1:/tmp/title.png /tmp/title.replay >/dev/null ||
    fail "tegularis-replay --shot failed"
start_xvfb
# chroot and env exec the game: start_game's process is the game's.
start_game chroot "$sysroot" /usr/bin/env -i HOME=/root LANG=C.UTF-8 DISPLAY="$DISPLAY" \
    PATH=/usr/bin:/bin:/usr/games tegularis
same_as_replay() {
    [ "$(compare -metric AE "$work/$1.png" "$sysroot/tmp/title.png" null: 2>&1)" = "0" ]
}
until_shown title same_as_replay ||
    fail "the window's title differs from the installed --shot's in $(compare -metric AE \
        "$work/title.png" "$sysroot/tmp/title.png" null: 2>&1) pixels"
kill -TERM "$game_pid"
status=0
wait "$game_pid" || status=$?
game_pid=
[ "$status" -eq 0 ] || fail "the game ended with status $status on SIGTERM"
echo "the installed game opens its window and shows the title"

# --- remove ------------------------------------------------------------------------------
apt_chroot remove "$package"
state=$(in_chroot dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null || true)
case "$state" in ""|"un "*|"pn "*) ;; *) fail "after apt-get remove dpkg still knows $package: '$state'" ;; esac
while IFS= read -r path; do
    [ "$path" = "/." ] && continue
    if [ -d "$sysroot$path" ] && [ ! -L "$sysroot$path" ]; then
        # A folder may stay only when another package owns it too.
        in_chroot dpkg-query -S "$path" >/dev/null 2>&1 || fail "apt-get remove left the folder $path"
    elif [ -e "$sysroot$path" ] || [ -L "$sysroot$path" ]; then
        fail "apt-get remove left $path"
    fi
done <"$chroot_dir/files"
# What was pulled in for it goes with autoremove: the system is as it was.
apt_chroot autoremove --purge
diff <(echo "$before") <(installed_packages) >"$chroot_dir/left" ||
    fail "after remove and autoremove the installed packages differ: $(cat "$chroot_dir/left")"
echo "apt-get remove and autoremove leave nothing behind"
