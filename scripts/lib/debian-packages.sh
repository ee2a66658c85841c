# shellcheck shell=bash
# Sourced by the scripts: installs the Debian packages they need and the machine lacks.

# install_debian_packages WHO PACKAGE...: installs those PACKAGEs not yet installed, saying
# so in a line that starts with WHO; says nothing when none is missing. Without root it
# names the missing ones and fails.
install_debian_packages() {
  local who=$1 missing=() p
  shift
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "$who: missing packages: ${missing[*]} (run as root, or install them with apt-get)" >&2
    return 1
  fi
  echo "$who: installing ${missing[*]}" >&2
  # The machine may be installing something else: wait for dpkg rather than fail.
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=1200 update -qq >&2
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=1200 install -y -qq \
    --no-install-recommends "${missing[@]}" >&2
}
