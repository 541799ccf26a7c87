#!/usr/bin/env bash
# Installs what is missing, builds the checked configuration (sanitizers, warnings as errors) and runs every test
# under the sanitizers; a sanitizer report fails the test that made it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/check-format.sh
scripts/build-checked.sh
ctest --test-dir build --output-on-failure --parallel "${JOBS:-$(nproc)}" "$@"
