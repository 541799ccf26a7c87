#!/usr/bin/env bash
# Writes src/app/startup-order.txt, the order in which the optimised program's link lays out its functions: the
# ones start-up calls, in the order of their first call, up to a second after the main window's first paint.
# Builds an instrumented program into build-order/ and starts it twice under Xvfb, a session bus and openbox with
# a home folder of its own: the first start fills the home folder, the second one is recorded. The list names the
# functions as the optimised program (scripts/build.sh) has them, with the copies the compiler specialised. A
# function the list misses only costs start-up speed; rerun this script after larger changes to the start-up.
#
# Usage: scripts/startup-order.sh
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/kelvara-ccache}"
cmake -S . -B build-order -G Ninja -DCMAKE_BUILD_TYPE=Release -DKL_BUILD_TESTS=OFF -DKL_STARTUP_PROFILE=ON >/dev/null
cmake --build build-order --parallel "${JOBS:-$(nproc)}" --target kelvara
scripts/build.sh
program=$PWD/build-order/src/app/kelvara
optimised=$PWD/build-release/src/app/kelvara

work=$(mktemp -d)
pids=()
finish() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap finish EXIT

number=300
while [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done
export DISPLAY=:$number
Xvfb "$DISPLAY" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$number" ] && break; sleep 0.1; done
export HOME=$work XDG_CONFIG_HOME=$work/.config XDG_DATA_HOME=$work/.local/share XDG_CACHE_HOME=$work/.cache \
    XDG_RUNTIME_DIR=$work QT_QPA_PLATFORM=xcb
eval "$(dbus-launch --sh-syntax)"
pids+=("$DBUS_SESSION_BUS_PID")
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1

for _ in 1 2; do
    KL_STARTUP_ORDER_FILE=$work/addresses timeout 300 "$program" >/dev/null 2>&1
done

# the addresses to the names of the functions there, then to the optimised program's functions of those names
# (with their specialised copies, without the parts split off as rarely run), each once
nm --defined-only "$program" | awk '$2 ~ /^[tTwW]$/ { a = $1; sub(/^0+/, "", a); print a, $3 }' >"$work/names"
nm --defined-only "$optimised" \
    | awk '$2 ~ /^[tTwW]$/ && $3 !~ /\.cold/ { base = $3; sub(/\.(constprop|isra|part)\..*$/, "", base); print base, $3 }' \
        >"$work/optimised"
awk 'FILENAME == ARGV[1] { names[$1] = names[$1] " " $2; next }
     FILENAME == ARGV[2] { copies[$1] = copies[$1] " " $2; next }
     { n = split(names[$1], found, " ")
       for (i = 1; i <= n; i++) {
           m = split(copies[found[i]], copy, " ")
           for (j = 1; j <= m; j++) if (!(copy[j] in seen)) { seen[copy[j]]; print copy[j] }
       } }' "$work/names" "$work/optimised" "$work/addresses" >src/app/startup-order.txt
echo "src/app/startup-order.txt: $(wc -l <src/app/startup-order.txt) functions"
