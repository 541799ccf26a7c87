#!/bin/sh
# Runs the benchmarks whose figures are ratios to a peer measured in the same run, three times, and prints each run's
# times and their ratio, in wall-clock and in CPU seconds: the PL/SQL counting loop against the same loop in CPython
# (below 1 means PL/SQL is the faster), and INSERT ... SELECT into a table with a BEFORE ROW trigger against the same
# statement into one without.
set -eu
bench=${1:-build-release/bench/db/bench_db}
for run in 1 2 3; do
    "$bench" --benchmark_filter='plsqlCountingLoop|triggeredInsertSelect' --benchmark_format=json 2>/dev/null | python3 -c '
import json, sys
run = sys.argv[1]
for b in json.load(sys.stdin)["benchmarks"]:
    if b["name"].startswith("plsqlCountingLoop"):
        print("run %s loop: PL/SQL %.2f s, CPython %.2f s, ratio %.2f; CPU: PL/SQL %.2f s, CPython %.2f s, ratio %.2f" % (
              run, b["real_time"] / 1000, b["cpython_s"], b["plsql_over_cpython"], b["plsql_cpu_s"],
              b["cpython_cpu_s"], b["cpu_ratio"]))
    else:
        print("run %s trigger: with %.3f s, without %.3f s, ratio %.2f; CPU: with %.3f s, without %.3f s, ratio %.2f" % (
              run, b["triggered_s"], b["plain_s"], b["ratio"], b["triggered_cpu_s"], b["plain_cpu_s"],
              b["cpu_ratio"]))' "$run"
done
