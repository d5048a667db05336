#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test twice: in an optimised build
# with the platform's default libraries, and in the build that stands in for a Mac
# (scripts/test-mac-build.sh: clang and libc++, every library from its source,
# AddressSanitizer and UndefinedBehaviorSanitizer, warnings as errors).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
# Where a Mac without Homebrew got CMake through pip3 install --user.
command -v cmake >/dev/null 2>&1 || PATH="$PATH:$(python3 -m site --user-base)/bin"
jobs=$(nproc 2>/dev/null || sysctl -n hw.ncpu 2>/dev/null || echo 4)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --output-on-failure

./scripts/test-mac-build.sh "$jobs"
