# shellcheck shell=bash
# Sourced by the package tests: a fresh minimal Debian 12 in a folder of its own, unpacked
# from the cached debootstrap tarball (minbase.sh), with apt's downloads kept between runs.
#   make_chroot    unpacks it into $sysroot (under $chroot_dir), /proc mounted, no service
#                  started; teardown (on EXIT) takes it all away again
#   in_chroot CMD  runs CMD there with a clean environment, as root's login would
#   apt_chroot ARGS  apt-get there, its output shown when it fails
#   keep_downloads   puts what apt fetched in the cache, and drops what the archive dropped

apt_cache="${XDG_CACHE_HOME:-$HOME/.cache}/tegularis/debian12-apt-archives"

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

make_chroot() {
    local tarball
    chroot_dir=$(mktemp -d "${TMPDIR:-/tmp}/tegularis-chroot.XXXXXX")
    sysroot=$chroot_dir/root
    trap teardown EXIT
    trap 'exit 1' INT TERM HUP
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
    mkdir -p "$apt_cache"
    cp "$apt_cache"/*.deb "$sysroot/var/cache/apt/archives/" 2>/dev/null || true
}

in_chroot() {
    chroot "$sysroot" /usr/bin/env -i HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin:/usr/games "$@"
}

apt_chroot() {
    in_chroot apt-get -y -q "$@" >"$chroot_dir/apt.log" 2>&1 ||
        { tail -n 30 "$chroot_dir/apt.log" >&2; fail "apt-get $* failed in the chroot"; }
}

installed_packages() {
    in_chroot dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" {print $2}' | sort
}

keep_downloads() {
    local f
    apt_chroot autoclean
    for f in "$sysroot"/var/cache/apt/archives/*.deb; do
        [ -e "$f" ] || continue
        [ -e "$apt_cache/${f##*/}" ] ||
            { cp "$f" "$apt_cache/.${f##*/}.$$" && mv "$apt_cache/.${f##*/}.$$" "$apt_cache/${f##*/}"; }
    done
}
