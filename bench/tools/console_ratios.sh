#!/bin/sh
# Figures of the console tools against the sqlite3 program, each pair run in turn several times on the same machine:
# - a start: sqlplus logs on, answers SELECT 1 FROM DUAL and exits, against sqlite3 answering SELECT 1; wall time
#   and peak resident memory of each;
# - writers: 8 sqlplus programs at once, each inserting 1,000 rows with a COMMIT after every row, against one such
#   program alone (CPU seconds of all of them; a waiting writer should sleep, so 8 should cost about 8 times one),
#   and the same with 8 sqlite3 programs against one.
# With a second folder of tools (another build's, e.g. main's), each start is measured with those tools too, in turn
# with this build's, on a database of their own.
# Usage: bench/tools/console_ratios.sh [FOLDER OF THE TOOLS [FOLDER OF THE OTHER BUILD'S TOOLS]]
#        (default build-release/src/app/tools)
set -eu
tools=$(cd "${1:-build-release/src/app/tools}" && pwd)
other=""
[ $# -gt 1 ] && other=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data"
runs=${RUNS:-5}
writers=8
rows=1000

sqlplus() {
    { echo tiger; cat; } | "$tools/sqlplus" -S scott@KLDEMO
}

# wall seconds, peak KB, user and system CPU seconds of a shell command and all it starts
measured() {
    /usr/bin/time -f '%e %M %U %S' -o "$work/time" sh -c "$1" >/dev/null 2>&1
    cat "$work/time"
}

echo 'SELECT 1 FROM DUAL;' | sqlplus >/dev/null # the first start makes the demo database
if [ -n "$other" ]; then
    mkdir -p "$work/other"
    printf 'SELECT 1 FROM DUAL;\nexit\n' | { echo tiger; cat; } | XDG_DATA_HOME="$work/other" "$other/sqlplus" -S scott@KLDEMO \
        >/dev/null
fi
sqlite3 "$work/peer.db" 'PRAGMA journal_mode=WAL; CREATE TABLE w (n INTEGER, writer INTEGER);' >/dev/null
printf 'CREATE TABLE BENCH_WRITES (N NUMBER, WRITER NUMBER);\nexit\n' | sqlplus >/dev/null || true

w=1
while [ "$w" -le "$writers" ]; do
    seq "$rows" | awk -v w="$w" '{ print "INSERT INTO BENCH_WRITES VALUES (" $1 ", " w ");"; print "COMMIT;" }
        END { print "exit" }' >"$work/ours$w.sql"
    seq "$rows" | awk -v w="$w" 'BEGIN { print ".timeout 60000" } { print "INSERT INTO w VALUES (" $1 ", " w ");" }' \
        >"$work/peer$w.sql"
    w=$((w + 1))
done

all() { # $1: ours or peer, $2: how many at once
    n=1
    cmd=""
    while [ "$n" -le "$2" ]; do
        if [ "$1" = ours ]; then
            cmd="$cmd { echo tiger; cat $work/ours$n.sql; } | $tools/sqlplus -S scott@KLDEMO &"
        else
            cmd="$cmd sqlite3 $work/peer.db < $work/peer$n.sql &"
        fi
        n=$((n + 1))
    done
    measured "$cmd wait"
}

run=1
while [ "$run" -le "$runs" ]; do
    set -- $(measured "printf 'SELECT 1 FROM DUAL;\nexit\n' | { echo tiger; cat; } | $tools/sqlplus -S scott@KLDEMO")
    ours_s=$1 ours_kb=$2
    set -- $(measured "sqlite3 $work/peer.db 'SELECT 1;'")
    echo "run $run start: sqlplus $ours_s s $ours_kb KB, sqlite3 $1 s $2 KB"
    if [ -n "$other" ]; then
        set -- $(measured "printf 'SELECT 1 FROM DUAL;\nexit\n' | { echo tiger; cat; } | XDG_DATA_HOME=$work/other \
            $other/sqlplus -S scott@KLDEMO")
        echo "run $run start: other build's sqlplus $1 s $2 KB"
    fi
    set -- $(all ours 1)
    one=$(echo "$3 + $4" | bc)
    set -- $(all ours "$writers")
    many=$(echo "$3 + $4" | bc)
    set -- $(all peer 1)
    peer_one=$(echo "$3 + $4" | bc)
    set -- $(all peer "$writers")
    peer_many=$(echo "$3 + $4" | bc)
    echo "run $run writers CPU: sqlplus 1: $one s, $writers: $many s (per row $(echo "scale=2; $many / $writers / $one" | bc) of one's); sqlite3 1: $peer_one s, $writers: $peer_many s"
    run=$((run + 1))
done
