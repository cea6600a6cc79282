# Checks that the Debian packages named are installed and installs the
# missing ones when it can (as root, or through sudo). Sourced by the build
# and test scripts.

require_packages() {
  local missing=()
  local package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if ! command -v apt-get >/dev/null 2>&1; then
    echo "Missing packages: ${missing[*]}. Install them with your system's package manager." >&2
    return 1
  fi
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo="sudo"
    else
      echo "Missing packages: ${missing[*]}. Run as root: apt-get install ${missing[*]}" >&2
      return 1
    fi
  fi
  echo "Installing: ${missing[*]}"
  if ! { $sudo apt-get update -qq && \
         DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"; } >&2; then
    echo "Could not install: ${missing[*]}. Install them by hand: apt-get install ${missing[*]}" >&2
    return 1
  fi
}

# What building needs (tools/build).
FOLIO_BUILD_PACKAGES=(cmake g++ make pkg-config libncurses-dev libutf8proc-dev)
# What testing needs besides (tests/run): GoogleTest, tmux for the programs
# in a real terminal, strace, clang and its sanitizer runtime for the fuzz
# targets, man-db and groff for the man pages (and for man -P folio),
# dpkg-dev for the Debian package's dependencies, lintian for Debian's own
# checks of the package, python3 for the tests' own models, git for
# PAGER=folio git log, Google Benchmark so that the benchmarks are built
# with the rest and keep building.
FOLIO_TEST_PACKAGES=(libgtest-dev tmux strace clang libclang-rt-14-dev man-db groff-base dpkg-dev lintian python3 git
  libbenchmark-dev)
