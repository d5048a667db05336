#!/usr/bin/env bash
# The build that stands in for a Mac, in build-mac/, and every test run in it: clang
# with libc++ (the family of Apple's compiler and library), -mfma (Apple silicon fuses
# multiply-adds by default; the project's -ffp-contract=off must hold against it),
# -DTUMBOLD_DEPS=FETCH (every library built from its source, as on a Mac),
# AddressSanitizer and UndefinedBehaviorSanitizer, and the project's warnings as errors.
# On a Mac itself it is the same build with the system's compiler and the libraries
# fetched at their pins (no -mfma: that is an x86 option; no leak checker: Apple's
# AddressSanitizer has none and refuses to start when asked for one).
#
# On Debian the libraries' sources are local, so the build fetches nothing: Debian's
# source packages of SDL2, nlohmann-json, lodepng and adplug through apt-get with a
# deb-src line of this script's own, in a private apt configuration (the system's
# sources and package lists stay as they are), and GoogleTest from /usr/src/googletest,
# which Debian's googletest package installs. The deb-src line names the archive and
# suite that the system's own apt configuration gives for the library's binary package
# (apt-cache policy), so it goes through whatever mirror or proxy the machine uses; a
# library whose package comes from no archive apt names is fetched at its pin instead,
# with a line saying so. The unpacked sources are kept in build-mac/debian-source, so a
# second run needs no network.
#
# It is a Debug build (which leaves the tests that play the whole world to the optimised
# build) compiled at -O1, at which the sanitized tests take a fraction of the time.
#
# usage: scripts/test-mac-build.sh [JOBS]
#        scripts/test-mac-build.sh --sources   only get the sources and print the CMake
#                                              arguments that name them
set -euo pipefail
cd "$(dirname "$0")/.."
sources_only=
jobs=${1:-4}
if [ "$jobs" = --sources ]; then
  sources_only=1
  jobs=4
fi
build="build-mac"
sources=$PWD/$build/debian-source
step="Mac build"

# NAME BINARY-PACKAGE SOURCE-PACKAGE FILE: the CMake name of a library, the Debian
# package that installs it, its source package, and a file its unpacked source holds.
libraries="SDL2:libsdl2-dev:libsdl2:include/SDL.h
NLOHMANN_JSON:nlohmann-json3-dev:nlohmann-json3:single_include/nlohmann/json.hpp
LODEPNG:liblodepng-dev:lodepng:lodepng.cpp
ADPLUG:libadplug-dev:adplug:src/nukedopl.c"

# The archive and suite/component a binary package came from, as apt's configuration
# names them; nothing when it names none.
package_origin() {  # PACKAGE
  apt-cache policy "$1" 2>/dev/null |
    awk '/^ \*\*\* / {mine = 1; next}
         mine && !/^        / {exit}
         mine && $2 ~ /:\/\// && $3 ~ /\// {print $2, $3; exit}'
}

deb_src_line() {  # ORIGIN
  local keyring=""
  [ -f /usr/share/keyrings/debian-archive-keyring.gpg ] &&
    keyring="[signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] "
  # shellcheck disable=SC2086 # the archive's address and its suite/component
  set -- $1
  echo "deb-src $keyring$1 ${2%/*} ${2##*/}"
}

unpacked() {  # SOURCE-PACKAGE FILE: the unpacked source folder, or nothing
  local d
  for d in "$sources/$1"/"$1"-*/; do
    [ -f "$d/$2" ] && echo "${d%/}" && break
  done
  true
}

fetch_debian_sources() {  # SOURCE-LIST PACKAGE...: apt-get source into $sources/PACKAGE
  local list=$1 p
  shift
  # Not local: the exit trap still needs it after a failed apt-get ends the script.
  apt_dir=$(mktemp -d)
  trap 'rm -rf "$apt_dir"' EXIT
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/parts"
  echo "$list" >"$apt_dir/sources.list"
  echo "$step: Debian's source packages $* through: $(echo "$list" | tr '\n' ';' | sed 's/;$//; s/;/; /g')"
  local apt=(apt-get -qq -o Dir::Etc::SourceList="$apt_dir/sources.list" -o Dir::Etc::SourceParts="$apt_dir/parts"
             -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache" -o Acquire::Retries=3
             -o APT::Sandbox::User="$(id -un)")
  "${apt[@]}" update || return 1
  for p in "$@"; do
    rm -rf "$sources/$p" "$sources/$p.partial"
    mkdir -p "$sources/$p.partial"
    (cd "$sources/$p.partial" && "${apt[@]}" source "$p" >/dev/null) || return 1
    mv "$sources/$p.partial" "$sources/$p"
  done
  rm -rf "$apt_dir"
  trap - EXIT
}

# Prints one -DFETCHCONTENT_SOURCE_DIR_NAME=DIR a line, for every library that has a
# local source. It runs in a command substitution, where set -e does not hold (bash
# 3.2 has no inherit_errexit): failures end it explicitly.
local_sources() {
  local entry name binary package file origin list="" wanted=""
  while IFS=: read -r name binary package file; do
    [ -n "$(unpacked "$package" "$file")" ] && continue
    origin=$(package_origin "$binary")
    if [ -z "$origin" ]; then
      echo "$step: apt's configuration names no archive that $binary comes from: $name is fetched at its pin" >&2
      continue
    fi
    entry=$(deb_src_line "$origin")
    case $'\n'"$list"$'\n' in
      *$'\n'"$entry"$'\n'*) ;;
      *) list="$list${list:+$'\n'}$entry" ;;
    esac
    wanted="$wanted $package"
  done <<<"$libraries"
  if [ -n "$wanted" ]; then
    # shellcheck disable=SC2086 # one word per package
    fetch_debian_sources "$list" $wanted >&2 || exit 1
  fi
  while IFS=: read -r name binary package file; do
    entry=$(unpacked "$package" "$file")
    [ -n "$entry" ] && echo "-DFETCHCONTENT_SOURCE_DIR_$name=$entry"
  done <<<"$libraries"
  if [ -f /usr/src/googletest/CMakeLists.txt ]; then
    echo "-DFETCHCONTENT_SOURCE_DIR_GOOGLETEST=/usr/src/googletest"
  else
    echo "$step: no /usr/src/googletest (Debian's googletest package): GoogleTest is fetched at its pin" >&2
  fi
}

if [ "$(uname -s)" = Darwin ]; then
  CFLAGS="-O1" CXXFLAGS="-O1" cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DTUMBOLD_DEPS=FETCH -DTUMBOLD_SANITIZE=ON -DTUMBOLD_WERROR=ON >/dev/null
  cmake --build "$build" -j "$jobs"
  UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir "$build" -j "$jobs" --output-on-failure
  exit 0
fi

args=()
if command -v apt-get >/dev/null 2>&1; then
  # A command substitution, not a process substitution: its failure ends the script.
  listed=$(local_sources)
  while IFS= read -r arg; do
    [ -n "$arg" ] && args+=("$arg")
  done <<<"$listed"
else
  echo "$step: no apt-get: every library is fetched at its pin" >&2
fi
if [ -n "$sources_only" ]; then
  printf '%s\n' ${args[@]+"${args[@]}"}
  exit 0
fi
for tool in clang clang++; do
  command -v $tool >/dev/null 2>&1 || { echo "$step: FAIL: no $tool (scripts/install-deps.sh installs it)" >&2; exit 1; }
done

# Of SDL's Linux window back ends the tests use X11 and the dummy driver: Wayland and KMS
# would only lengthen the build. SDL links the system's sound and window libraries, as
# Debian's package does, instead of loading them at run time: what a library unloaded at
# SDL_Quit keeps (libdbus's, Xlib's) is a leak the leak checker cannot even name.
sdl_options=(-DSDL_WAYLAND=OFF -DSDL_KMSDRM=OFF)
for lib in ALSA PULSEAUDIO SNDIO X11 LIBSAMPLERATE; do
  sdl_options+=("-DSDL_${lib}_SHARED=OFF")
done
CC=clang CXX=clang++ CFLAGS="-mfma -O1" CXXFLAGS="-stdlib=libc++ -mfma -O1" LDFLAGS="-stdlib=libc++" \
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DTUMBOLD_DEPS=FETCH -DTUMBOLD_SANITIZE=ON -DTUMBOLD_WERROR=ON \
  "${sdl_options[@]}" ${args[@]+"${args[@]}"} >/dev/null
cmake --build "$build" -j "$jobs"
if command -v ldd >/dev/null 2>&1 && ldd "$build/tumbold" | grep -E 'lib(SDL2|lodepng|adplug|stdc\+\+)'; then
  echo "$step: FAIL: $build/tumbold loads a system library it should have been built with (above)" >&2
  exit 1
fi
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$build" -j "$jobs" --output-on-failure
