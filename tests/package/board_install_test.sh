#!/usr/bin/env bash
# The board's package as a host meets it, in a fresh Debian 12 (the cached minimal one with
# systemd, curl and jq added, as a server has them): apt-get installs it with its
# dependencies; systemd-analyze verifies its unit; the service, started as its unit says
# (debian/tests/board-service: by hand from the unit's lines, since no systemd runs in a
# chroot), takes a route and gives it back; apt-get remove keeps its database and settings,
# and apt-get purge then leaves nothing of it, and autoremove leaves the system as it was.
#   board_install_test.sh BOARD_DEB SOURCE_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/minbase.sh"
. "$here/chroot.sh"
deb=$(realpath "$1")
source_dir=$(realpath "$2")
package=tegularis-board
version=$(dpkg-deb -f "$deb" Version)
fail() { echo "FAIL: $*" >&2; exit 1; }

make_chroot
cp "$deb" "$sysroot/tmp/"
apt_chroot update
apt_chroot install --no-install-recommends systemd curl jq
before=$(installed_packages)
apt_chroot install "./tmp/$(basename "$deb")"
keep_downloads
[ "$(in_chroot dpkg-query -W -f='${db:Status-Abbrev}${Version}' "$package")" = "ii $version" ] ||
    fail "$package $version is not installed"
for f in /usr/bin/tegularis-board /usr/share/man/man1/tegularis-board.1.gz \
         /lib/systemd/system/tegularis-board.service /etc/default/tegularis-board \
         /usr/share/doc/tegularis-board/copyright; do
    [ -s "$sysroot$f" ] || fail "the package did not install $f"
done
[ -L "$sysroot/etc/systemd/system/multi-user.target.wants/tegularis-board.service" ] ||
    fail "the service is not enabled"
in_chroot dpkg -L "$package" >"$chroot_dir/files"
echo "installed with its dependencies: $(comm -13 <(echo "$before") <(installed_packages) | wc -l) packages"
out=$(in_chroot tegularis-board --version 2>&1) || fail "tegularis-board --version failed: $out"
grep -qF "$version" <<<"$out" || fail "tegularis-board --version says '$out', not $version"
# The unit as systemd reads it: its settings, its sandbox, its binary (the manual page is
# there, but no man in the chroot to open it).
out=$(in_chroot systemd-analyze verify --man=no /lib/systemd/system/tegularis-board.service 2>&1) ||
    fail "systemd-analyze verify: $out"
[ -z "$out" ] || fail "systemd-analyze verify has something to say: $out"
echo "systemd-analyze verify: the unit is sound"

# --- the service answers ---------------------------------------------------------------------
mkdir "$sysroot/tmp/source" "$sysroot/tmp/source/routes"
cp "$source_dir/debian/tests/board-service" "$sysroot/tmp/source/"
cp "$source_dir/routes/goal-00.txt" "$sysroot/tmp/source/routes/"
out=$(chroot "$sysroot" /usr/bin/env -i HOME=/root LANG=C.UTF-8 PATH=/usr/sbin:/usr/bin:/sbin:/bin \
          /bin/sh -c 'cd /tmp/source && ./board-service' 2>&1) || fail "the service: $out"
echo "$out"
database=$(find "$sysroot/var/lib/private/tegularis-board" -name board.sqlite3 -size +0)
[ -n "$database" ] || fail "the service left no database in /var/lib/private/tegularis-board"
cp "$database" "$chroot_dir/board.sqlite3"

# --- remove keeps the board, purge takes it away ---------------------------------------------
apt_chroot remove "$package"
state=$(in_chroot dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null || true)
[ "$state" = "rc " ] || fail "after apt-get remove dpkg should keep only $package's conffiles: '$state'"
cmp -s "$chroot_dir/board.sqlite3" "$sysroot/var/lib/tegularis-board/board.sqlite3" ||
    fail "apt-get remove did not keep the board's database as it was"
[ -s "$sysroot/etc/default/tegularis-board" ] || fail "apt-get remove did not keep the settings"
[ ! -e "$sysroot/usr/bin/tegularis-board" ] || fail "apt-get remove left the program"
echo "apt-get remove keeps the board's database and settings"

apt_chroot purge "$package"
state=$(in_chroot dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null || true)
case "$state" in ""|"un "*|"pn "*) ;; *) fail "after apt-get purge dpkg still knows $package: '$state'" ;; esac
while IFS= read -r path; do
    [ "$path" = "/." ] && continue
    if [ -L "$sysroot$path" ] && [ -d "$sysroot$path" ] && [ "${path%/*}" = "" ]; then
        continue  # /lib, a link of the system's own into /usr
    elif [ -d "$sysroot$path" ] && [ ! -L "$sysroot$path" ]; then
        # A folder may stay only when another package owns it too.
        in_chroot dpkg-query -S "$path" >/dev/null 2>&1 || fail "apt-get purge left the folder $path"
    elif [ -e "$sysroot$path" ] || [ -L "$sysroot$path" ]; then
        fail "apt-get purge left $path"
    fi
done <"$chroot_dir/files"
for path in /var/lib/tegularis-board /var/lib/private /etc/default/tegularis-board \
            /etc/systemd/system/multi-user.target.wants/tegularis-board.service; do
    if [ -e "$sysroot$path" ] || [ -L "$sysroot$path" ]; then fail "apt-get purge left $path"; fi
done
apt_chroot autoremove --purge
diff <(echo "$before") <(installed_packages) >"$chroot_dir/left" ||
    fail "after purge and autoremove the installed packages differ: $(cat "$chroot_dir/left")"
# The service's user is systemd's for as long as it runs (DynamicUser): none is left on the system.
if grep -q '^tegularis-board:' "$sysroot/etc/passwd" "$sysroot/etc/group"; then
    fail "apt-get purge left a user or group tegularis-board"
fi
echo "apt-get purge removes the board's database and settings, and autoremove leaves nothing behind"
