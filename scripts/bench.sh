#!/usr/bin/env bash
# Builds the benchmark programs in the optimised build (build-release/) and runs one of them, or every one in
# turn. Further arguments go to the benchmark program (e.g. --benchmark_filter=REGEX).
#
# Usage: scripts/bench.sh [NAME|all] [ARGS...]
# Names: the folders of bench/ (db, editor, sqltext, ...); the program is build-release/bench/NAME/bench_NAME.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/kelvara-ccache}"
name=${1:-all}
[ $# -gt 0 ] && shift
names=()
if [ "$name" = all ]; then
    for dir in bench/*/; do
        dir=${dir%/}
        [ "${dir##*/}" != support ] && [ -f "$dir/CMakeLists.txt" ] && names+=("${dir##*/}")
    done
elif [ -f "bench/$name/CMakeLists.txt" ] && [ "$name" != support ]; then
    names=("$name")
else
    echo "unknown benchmark '$name'; names: $(cd bench && ls -d */ | tr -d / | grep -v support | tr '\n' ' ')" >&2
    exit 2
fi
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKL_BUILD_TESTS=OFF -DKL_BUILD_BENCH=ON >/dev/null
cmake --build build-release --parallel "${JOBS:-$(nproc)}" --target "${names[@]/#/bench_}"
for n in "${names[@]}"; do
    echo "== bench_$n"
    "build-release/bench/$n/bench_$n" "$@"
done
