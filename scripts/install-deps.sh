#!/usr/bin/env bash
# Installs what the build, the game and the tests need and is missing, and says what
# it does. Debian: packages through apt-get. macOS: the build fetches and builds every
# library itself (cmake/Dependencies.cmake), so a Mac needs only Xcode's command line
# tools (compiler, git) and CMake: from Homebrew where brew is there, otherwise from
# Python's cmake package for the user alone (pip3 install --user; macOS 10.10 and later,
# Intel and Apple silicon). Installs nothing that is already there.
# (Written for the bash 3.2 of macOS too: no empty arrays under set -u, no mapfile.)
set -euo pipefail

# The Mac build (scripts/test-mac-build.sh) adds clang with libc++ and its sanitizer
# runtimes, and dpkg-dev, which unpacks the libraries' source packages.
debian_packages=(
  build-essential cmake pkg-config googletest libgtest-dev python3
  libsdl2-dev nlohmann-json3-dev liblodepng-dev libadplug-dev
  clang libc++-dev libc++abi-dev libclang-rt-dev dpkg-dev
  xvfb x11-apps x11-utils openbox imagemagick xdotool sox libgl1-mesa-dri libegl-mesa0 libglx-mesa0
)

install_debian() {
  local missing="" p sudo_cmd=()
  for p in "${debian_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
  done
  if [ -z "$missing" ]; then
    return 0
  fi
  echo "installing:$missing"
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  ${sudo_cmd[@]+"${sudo_cmd[@]}"} apt-get update -qq
  # shellcheck disable=SC2086 # one word per package
  DEBIAN_FRONTEND=noninteractive ${sudo_cmd[@]+"${sudo_cmd[@]}"} apt-get install -y -qq --no-install-recommends $missing
}

say() { echo "install-deps.sh: $*"; }

install_macos() {
  if ! xcode-select -p >/dev/null 2>&1; then
    say "Xcode's command line tools (compiler, git) are missing: starting their installer (xcode-select --install); run this again when it has finished"
    xcode-select --install || true
    exit 1
  fi
  say "Xcode's command line tools: $(xcode-select -p)"
  if command -v cmake >/dev/null 2>&1; then
    say "CMake: $(command -v cmake)"
  elif command -v brew >/dev/null 2>&1; then
    say "CMake: installing it with Homebrew (brew install cmake)"
    brew install cmake
  else
    say "CMake: no Homebrew here: installing Python's cmake package for this user (pip3 install --user cmake)"
    pip3 install --user cmake
    say "CMake: in $(python3 -m site --user-base)/bin (play.sh and test.sh find it there; add it to PATH to call cmake yourself)"
  fi
  say "the libraries are fetched and built by CMake at their pinned versions (README, macOS)"
}

if [ "$(uname -s)" = Darwin ]; then
  install_macos
elif command -v apt-get >/dev/null 2>&1 && command -v dpkg-query >/dev/null 2>&1; then
  install_debian
else
  echo "install-deps.sh: neither macOS nor Debian (apt-get): install CMake, pkg-config, SDL2, nlohmann-json, GoogleTest and AdPlug 2.3.3 (and lodepng) by hand, or only CMake and a compiler and configure with -DTUMBOLD_DEPS=FETCH." >&2
  exit 1
fi
