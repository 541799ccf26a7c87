#!/usr/bin/env bash
# Builds the fuzz targets in the checked build (build/, the one the tests run in: clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs one target, or every target (as many at once as there are cores, the slowest
# first), for SECONDS each (default 60). Each target's corpus grows in build/fuzz-work/corpus/TARGET from the seeds in
# fuzz/seeds/ and the statements of the demo database script. An input that crashes, breaks a checked property or
# runs too long is kept in build/fuzz-work/findings/ and the script fails.
#
# FUZZ_SEED fixes the fuzzer's random seed and FUZZ_RUNS replaces the time limit by a number of inputs per
# target: together they make a run repeatable, whatever the machine's speed (CI sets both).
#
# Usage: scripts/fuzz.sh [TARGET|all] [SECONDS]
# Targets: embedded sqltext registry tnsnames dbtext sqlhistory plsql keymacro javaclass
set -euo pipefail
cd "$(dirname "$0")/.."

targets=(embedded sqltext registry tnsnames dbtext sqlhistory plsql keymacro javaclass)
target=${1:-all}
seconds=${2:-60}
build=${CHECKED_BUILD_DIR:-$PWD/build}
work=$build/fuzz-work

if [ "$target" = all ]; then
    selected=("${targets[@]}")
elif [[ " ${targets[*]} " == *" $target "* ]]; then
    selected=("$target")
else
    echo "unknown fuzz target '$target'; targets: ${targets[*]}" >&2
    exit 2
fi

CHECKED_BUILD_DIR=$build scripts/build-checked.sh "${selected[@]/#/fuzz_}"

# The demo script's statements: ";" ends one, a line holding "/" ends a PL/SQL unit.
demo_seeds=$work/seeds/demo
if [ ! -d "$demo_seeds" ]; then
    mkdir -p "$demo_seeds"
    awk -v out="$demo_seeds" '
        function emit() { n++; file = sprintf("%s/demo-%03d.sql", out, n); printf "%s", text > file; close(file); text = "" }
        text == "" && ($0 ~ /^--/ || $0 ~ /^[ \t]*$/) { next }
        text == "" { unit = $0 ~ /^CREATE (OR REPLACE )?(FUNCTION|PROCEDURE|PACKAGE|TRIGGER|TYPE)/ }
        unit && $0 == "/" { emit(); next }
        { text = text $0 "\n" }
        !unit && /;[ \t]*$/ { sub(/;[ \t]*\n$/, "\n", text); emit() }
    ' resources/kldemo.sql
fi

# Filling every new block costs the database target most of its time and finds nothing the other checks miss.
export ASAN_OPTIONS=${ASAN_OPTIONS:-max_malloc_fill_size=0}
# Qt seeds its hash tables at random, which would change the paths a repeated run takes.
[ -n "${FUZZ_SEED:-}" ] && export QT_HASH_SEED=0
mkdir -p "$work/findings" "$work/logs"
# Runs one target; its summary goes to $work/logs/NAME.result, and the exit status says whether it passed.
fuzz_one() {
    local name=$1 seeds=() dict=sql
    local options=(-timeout=10 -rss_limit_mb=3072 -malloc_limit_mb=1024 -seed="${FUZZ_SEED:-0}")
    case $name in
    registry) seeds=(fuzz/seeds/registry) dict=registry ;;
    tnsnames) seeds=(fuzz/seeds/tnsnames) dict=tnsnames ;;
    sqlhistory) seeds=(fuzz/seeds/sqlhistory) ;;
    keymacro) seeds=(fuzz/seeds/keymacro) dict=keymacro ;;
    javaclass) seeds=(fuzz/seeds/javaclass) dict=javaclass ;;
    # a fresh copy of the database after a DDL statement makes every such input look like a leak
    embedded)
        seeds=(fuzz/seeds/sql "$demo_seeds")
        options=(-timeout=30 -rss_limit_mb=4096 -malloc_limit_mb=1024 -detect_leaks=0 -seed="${FUZZ_SEED:-0}")
        ;;
    *) seeds=(fuzz/seeds/sql "$demo_seeds" tests/sqleditor/data) ;;
    esac
    local corpus=$work/corpus/$name log=$work/logs/$name.log result=$work/logs/$name.result limit
    mkdir -p "$corpus"
    if [ -n "${FUZZ_RUNS:-}" ]; then
        limit=(-runs="$FUZZ_RUNS")
        echo "fuzz $name for $FUZZ_RUNS inputs" >"$result"
    else
        limit=(-max_total_time="$seconds")
        echo "fuzz $name for ${seconds}s" >"$result"
    fi
    if "$build/fuzz/fuzz_$name" "${limit[@]}" -print_final_stats=1 -dict="fuzz/dict/$dict.dict" \
        -artifact_prefix="$work/findings/$name-" "${options[@]}" "$corpus" "${seeds[@]}" >"$log" 2>&1; then
        grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -1 >>"$result"
    else
        tail -60 "$log" >>"$result"
        return 1
    fi
}

# The targets run side by side, one per core: each is a process of its own with its own scratch folder.
jobs_at_once=${FUZZ_JOBS:-$(nproc)}
declare -A running=()
failed=()
finish_one() {
    local pid status=0
    wait -n -p pid "${!running[@]}" || status=$?
    local name=${running[$pid]}
    unset "running[$pid]"
    cat "$work/logs/$name.result"
    [ $status -eq 0 ] || failed+=("$name")
}
for name in "${selected[@]}"; do
    [ ${#running[@]} -lt "$jobs_at_once" ] || finish_one
    fuzz_one "$name" &
    running[$!]=$name
done
while [ ${#running[@]} -gt 0 ]; do
    finish_one
done

echo "fuzz: $((${#selected[@]} - ${#failed[@]})) passed, ${#failed[@]} failed"
if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz findings in: ${failed[*]} (inputs in $work/findings)" >&2
    exit 1
fi
