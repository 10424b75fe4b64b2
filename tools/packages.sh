# SPDX-License-Identifier: MIT
# Sourced by the build and test scripts: what a fresh Debian machine lacks,
# installed with apt-get when the script runs as root, or else named on one
# line for the user to install.
#
#   need CHECK PACKAGE   PACKAGE is needed unless CHECK holds: a command on
#                        PATH, an absolute path that exists, or dpkg:NAME for
#                        an installed Debian package
#   need_cxx             a C++ compiler (c++, g++ or clang++), else g++
#   need_builder         make or ninja, else make
#   install_needed WHAT  installs what was found missing, for WHAT; returns 1
#                        (after the line that names the packages) when it
#                        cannot

needed_packages=()

need() {
  local check="$1" package="$2"
  case "$check" in
    /*) [ -e "$check" ] && return 0 ;;
    dpkg:*)
      dpkg-query -W -f='${Status}' "${check#dpkg:}" 2>/dev/null | grep -q "install ok installed" &&
        return 0
      ;;
    *) command -v "$check" >/dev/null 2>&1 && return 0 ;;
  esac
  local p
  for p in "${needed_packages[@]}"; do [ "$p" = "$package" ] && return 0; done
  needed_packages+=("$package")
}

need_cxx() {
  if [ -n "${CXX:-}" ]; then
    need "$CXX" g++
  elif ! command -v c++ >/dev/null 2>&1 && ! command -v g++ >/dev/null 2>&1 &&
    ! command -v clang++ >/dev/null 2>&1; then
    need g++ g++
  fi
}

need_builder() {
  command -v ninja >/dev/null 2>&1 || need make make
}

install_needed() {
  local what="$1"
  [ "${#needed_packages[@]}" -eq 0 ] && return 0
  if [ "$(id -u)" != 0 ] || ! command -v apt-get >/dev/null 2>&1; then
    echo "$what needs these packages first: sudo apt-get install ${needed_packages[*]}" >&2
    return 1
  fi
  echo "== installing ${needed_packages[*]} for $what"
  local log
  log="$(mktemp)"
  # No question may wait for an answer: CI has no terminal.
  if ! { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 update -qq &&
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends \
      "${needed_packages[@]}"; } </dev/null >"$log" 2>&1; then
    tail -20 "$log" >&2
    rm -f "$log"
    echo "could not install ${needed_packages[*]}" >&2
    return 1
  fi
  rm -f "$log"
  needed_packages=()
}
