#!/usr/bin/env bash
# The Debian package as a player meets it: into a fresh minimal Debian 12 (a chroot of the
# cached debootstrap tarball) it installs with apt-get, which pulls its dependencies from
# the archive; its files are in place and both programs name its version; apt-get remove,
# then autoremove, leave nothing of it behind. With an earlier release's package, that one
# is installed first and the package upgrades it, and apt-get purge takes the place of
# remove; either way a player's records (tests/package/records, in their home folder) are
# the same bytes after the install, the upgrade and the removal, and the installed replay
# tool still replays them to their goal. (What the installed programs do is tested by
# debian/tests, under autopkgtest.)
#   install_test.sh DEB [PREVIOUS_DEB]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/minbase.sh"
deb=$(realpath "$1")
previous=${2:+$(realpath "$2")}
package=tegularis
version=$(dpkg-deb -f "$deb" Version)
records=/home/player/.local/share/tegularis

cache="${XDG_CACHE_HOME:-$HOME/.cache}/tegularis/debian12-apt-archives"
chroot_dir=$(mktemp -d "${TMPDIR:-/tmp}/tegularis-chroot.XXXXXX")
sysroot=$chroot_dir/root

fail() { echo "FAIL: $*" >&2; exit 1; }

# Whatever happens: /proc is unmounted, and the folder is deleted without ever crossing
# into a mount.
teardown() {
    if mountpoint -q "$sysroot/proc"; then
        umount "$sysroot/proc" 2>/dev/null || umount -l "$sysroot/proc" || true
    fi
    if grep -q " $chroot_dir/" /proc/self/mounts; then
        echo "package test: mounts remain under $chroot_dir; not deleting it" >&2
    else
        rm -rf --one-file-system "$chroot_dir"
    fi
}
trap teardown EXIT
trap 'exit 1' INT TERM HUP

# in_chroot COMMAND...: runs it in the chroot with a clean environment, as root's login
# would give it (/usr/games on the PATH).
in_chroot() {
    chroot "$sysroot" /usr/bin/env -i HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin:/usr/games "$@"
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
cp "$deb" ${previous:+"$previous"} "$sysroot/tmp/"

# records_kept WHEN: the player's records are as they were, and replay to their goals.
records_kept() {
    local f state
    diff -r "$here/records" "$sysroot$records" >/dev/null || fail "$1 the player's records changed"
    for f in "$sysroot$records"/*; do
        [ -e "$f" ] || fail "$1 the player's records are gone"
        [ -x "$sysroot/usr/bin/tegularis-replay" ] || continue
        state=$(in_chroot runuser -u player -- env HOME=/home/player \
                    tegularis-replay --quiet "$records/${f##*/}") ||
            fail "$1 tegularis-replay cannot replay the player's ${f##*/}"
        grep -q '"scene":5,.*"goal_id":'"$(sed -n 's/^# Goal: //p' "$f")," <<<"$state" ||
            fail "$1 the player's ${f##*/} no longer reaches its goal"
    done
}

# --- install -----------------------------------------------------------------------------
before=$(installed_packages)
apt_chroot update
if [ -n "$previous" ]; then
    apt_chroot install "./tmp/$(basename "$previous")"
    echo "installed $(dpkg-deb -f "$previous" Version) first"
fi
# A player with records in their own folder.
in_chroot useradd --create-home player
in_chroot runuser -u player -- mkdir -p "$records"
cp "$here"/records/* "$sysroot$records/"
in_chroot chown -R player:player /home/player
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
         /usr/share/doc/tegularis/copyright /usr/share/doc/tegularis/changelog.gz \
         /usr/share/doc/tegularis/examples/goal-00.txt; do
    [ -s "$sysroot$f" ] || fail "the package did not install $f"
done
in_chroot dpkg -L "$package" >"$chroot_dir/files"
echo "installed with its dependencies: $(comm -13 <(echo "$before") <(installed_packages) | wc -l) packages"

for tool in tegularis tegularis-replay; do
    out=$(in_chroot "$tool" --version 2>&1) || fail "$tool --version failed: $out"
    grep -qF "$version" <<<"$out" || fail "$tool --version says '$out', not $version"
done
if [ -n "$previous" ]; then records_kept "after the upgrade"; else records_kept "after the install"; fi

# --- remove ------------------------------------------------------------------------------
remove=remove
[ -z "$previous" ] || remove=purge
apt_chroot "$remove" "$package"
state=$(in_chroot dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null || true)
case "$state" in ""|"un "*|"pn "*) ;; *) fail "after apt-get $remove dpkg still knows $package: '$state'" ;; esac
while IFS= read -r path; do
    [ "$path" = "/." ] && continue
    if [ -d "$sysroot$path" ] && [ ! -L "$sysroot$path" ]; then
        # A folder may stay only when another package owns it too.
        in_chroot dpkg-query -S "$path" >/dev/null 2>&1 || fail "apt-get $remove left the folder $path"
    elif [ -e "$sysroot$path" ] || [ -L "$sysroot$path" ]; then
        fail "apt-get $remove left $path"
    fi
done <"$chroot_dir/files"
records_kept "after apt-get $remove"
# What was pulled in for it goes with autoremove: the system is as it was.
apt_chroot autoremove --purge
diff <(echo "$before") <(installed_packages) >"$chroot_dir/left" ||
    fail "after $remove and autoremove the installed packages differ: $(cat "$chroot_dir/left")"
echo "apt-get $remove and autoremove leave nothing behind but the player's records, whole"
