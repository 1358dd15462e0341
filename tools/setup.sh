#!/usr/bin/env bash
# Shared set-up of ./test.sh and ./run.sh: installs the Debian packages the
# build and tests need (when root), then configures the build folders.
# Sourced, not run.

ZELVANE_PACKAGES=(
  cmake ninja-build g++ clang libclang-rt-dev pkg-config ccache
  libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev
  zlib1g-dev libbz2-dev bzip2 libcrypto++-dev libssl-dev libminizip-dev
  libpng-dev libjpeg-dev libtiff-dev
  qt6-base-dev qt6-multimedia-dev libgl-dev libxcb1-dev xvfb xauth fonts-dejavu-core
  libx11-dev libxtst-dev poppler-utils
)

zelvane_install_packages() {
  local missing=()
  local pkg
  for pkg in "${ZELVANE_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  else
    echo "Missing packages. Run as root:" >&2
    echo "  apt-get install -y ${missing[*]}" >&2
    return 1
  fi
}

# zelvane_configure DIR [cmake args...]
zelvane_configure() {
  local dir=$1
  shift
  local launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  cmake -S "$ZELVANE_ROOT" -B "$dir" -G Ninja "${launcher[@]}" "$@" >/dev/null
}

zelvane_jobs() {
  local n
  n=$(nproc 2>/dev/null || echo 2)
  # Sanitizer builds of large files need memory; keep a core for the system.
  echo $((n > 2 ? n : 2))
}
