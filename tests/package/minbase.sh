# Sourced by the package tests: a minimal Debian 12 (debootstrap --variant=minbase), made
# once and kept as a tarball in the cache, outside the clone.

# minbase_tarball: prints the path of the tarball, making it first when it is missing.
# Runs that start together wait for the one that makes it.
minbase_tarball() {
    local cache="${XDG_CACHE_HOME:-$HOME/.cache}/tegularis"
    local tarball="$cache/debian12-minbase-amd64.tar.gz"
    mkdir -p "$cache"
    (
        flock 9
        [ -s "$tarball" ] && exit 0
        command -v debootstrap >/dev/null || {
            echo "package test: debootstrap is missing (scripts/release --test installs it)" >&2
            exit 1
        }
        local tmp
        tmp=$(mktemp -d "$cache/minbase.XXXXXX")
        trap 'rm -rf "$tmp"' EXIT
        echo "package test: making a minimal Debian 12 with debootstrap (once; kept in $tarball)" >&2
        if ! debootstrap --variant=minbase --arch=amd64 bookworm "$tmp/root" \
                http://deb.debian.org/debian >"$tmp/debootstrap.log" 2>&1; then
            tail -n 20 "$tmp/debootstrap.log" >&2
            exit 1
        fi
        rm -rf "$tmp"/root/var/cache/apt/archives/*.deb "$tmp"/root/var/lib/apt/lists/*_Packages
        tar --numeric-owner -C "$tmp/root" -czf "$tmp/minbase.tar.gz" .
        mv "$tmp/minbase.tar.gz" "$tarball"
    ) 9>"$cache/debian12-minbase.lock" || return 1
    echo "$tarball"
}
