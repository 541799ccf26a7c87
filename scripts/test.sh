#!/usr/bin/env bash
# Installs what is missing, builds the checked configuration (sanitizers, warnings as errors) and runs every test
# under the sanitizers; a sanitizer report fails the test that made it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/check-format.sh
scripts/build-checked.sh
# The GUI tests wait on the window system part of the time: one test program more than there are cores keeps
# them busy (a fifth less time on two cores than one per core).
ctest --test-dir build --output-on-failure --parallel "${TEST_JOBS:-$(($(nproc) + 1))}" "$@"
