# shellcheck shell=bash
# Sourced by the build scripts: fetches and unpacks Debian's own source package of a
# library, the only place third-party code comes from. Adds a deb-src entry for bookworm
# main when the system has none (and says so).

# shellcheck source=debian-packages.sh
. "$(dirname "${BASH_SOURCE[0]}")/debian-packages.sh"

# ensure_deb_src PACKAGE: makes the source package of PACKAGE known to apt.
ensure_deb_src() {
  if ! apt-get source --print-uris -qq "$1" >/dev/null 2>&1; then
    local list=/etc/apt/sources.list.d/tegularis-deb-src.sources
    echo "setup: adding Debian's source packages (deb-src bookworm main) in $list" >&2
    cat >"$list" <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
    apt-get -o DPkg::Lock::Timeout=1200 update -qq >&2
  fi
}

# debian_source PACKAGE DEST: unpacks the source of PACKAGE (the version the archive holds)
# into DEST/PACKAGE-VERSION and prints that folder. Needs root the first time.
debian_source() {
  local package=$1 dest=$2
  ensure_deb_src "$package"
  install_debian_packages setup dpkg-dev
  mkdir -p "$dest"
  (cd "$dest" && apt-get source -qq "$package" 2>&1 | grep -v "^W: Download is performed unsandboxed" >&2 || true)
  local dir
  dir=$(find "$dest" -mindepth 1 -maxdepth 1 -type d -name "$package-*" | sort | tail -1)
  [ -n "$dir" ] || { echo "setup: the source of $package did not unpack" >&2; return 1; }
  echo "$dir"
}

# debian_source_version PACKAGE: the version of PACKAGE's source the archive holds, for
# naming a cache before anything is fetched.
debian_source_version() {
  ensure_deb_src "$1"
  apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ {print $2; exit}'
}
