#!/usr/bin/env bash
# Configures and builds the checked configuration into build/: clang with AddressSanitizer and
# UndefinedBehaviorSanitizer at -O1, warnings as errors, the test executables and the fuzz targets linked from
# the same libraries. Builds the given targets, or everything.
#
# Usage: scripts/build-checked.sh [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/kelvara-ccache}"
build=${CHECKED_BUILD_DIR:-$PWD/build}
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Checked -DKL_SANITIZE=ON \
    -DKL_BUILD_FUZZ=ON -DKL_BUILD_TESTS=ON -DKL_WARNINGS_AS_ERRORS=ON >/dev/null
targets=()
[ $# -gt 0 ] && targets=(--target "$@")
cmake --build "$build" --parallel "${JOBS:-$(nproc)}" "${targets[@]}"
