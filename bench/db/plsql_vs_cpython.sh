#!/bin/sh
# Runs the PL/SQL counting loop and the same loop in CPython in one run of the benchmark program, three times, and
# prints each run's times and their ratio (below 1 means PL/SQL is the faster), in wall-clock and in CPU seconds.
set -eu
bench=${1:-build/bench/db/bench_db}
for run in 1 2 3; do
    "$bench" --benchmark_filter=plsqlCountingLoop --benchmark_format=json 2>/dev/null | python3 -c '
import json, sys
b = json.load(sys.stdin)["benchmarks"][0]
print("run %s: PL/SQL %.2f s, CPython %.2f s, ratio %.2f; CPU: PL/SQL %.2f s, CPython %.2f s, ratio %.2f" % (
      sys.argv[1], b["real_time"] / 1000, b["cpython_s"], b["plsql_over_cpython"], b["plsql_cpu_s"],
      b["cpython_cpu_s"], b["cpu_ratio"]))' "$run"
done
