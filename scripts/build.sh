#!/usr/bin/env bash
# Configures and builds the program for use, optimised, into build-release/.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/kelvara-ccache}"
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKL_BUILD_TESTS=OFF -DKL_BUILD_BENCH=ON >/dev/null
cmake --build build-release --parallel "${JOBS:-$(nproc)}" --target kelvara
