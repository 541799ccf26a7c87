#!/usr/bin/env bash
# Runs a test program in a desktop session of its own, as users run the program: an X server (Xvfb), a session
# bus that starts no services and a window manager (openbox). Each test program gets its own display, so that
# programs run side by side do not take the focus from each other. The session ends with the program, however the
# program or this script ends; the program's exit status is the script's.
#
# Usage: run-on-xvfb.sh <program> [arguments...]
set -u
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/klsession-XXXXXX")
session=()
program=

finish() {
    [ -n "$program" ] && kill -TERM "$program" 2>/dev/null
    for pid in "${session[@]}"; do kill -TERM "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap finish EXIT
trap 'exit 143' TERM INT HUP

fail() {
    echo "run-on-xvfb: $*" >&2
    exit 2
}

# reads the first line written to a named pipe by a helper, waiting at most a minute for it
first_line() {
    local line=
    read -r -t 60 line <>"$1" || true
    echo "$line"
}

# Each process started here gets a signal when this script dies, even when it is killed outright.
mkfifo "$work/display" "$work/bus" "$work/wm"
setpriv --pdeathsig TERM Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
session+=($!)
number=$(first_line "$work/display")
[ -n "$number" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=:$number

setpriv --pdeathsig TERM dbus-daemon --config-file="$here/session-bus.conf" --nofork --print-address=3 \
    3>"$work/bus" >/dev/null 2>&1 &
session+=($!)
DBUS_SESSION_BUS_ADDRESS=$(first_line "$work/bus")
[ -n "$DBUS_SESSION_BUS_ADDRESS" ] || fail "the session bus did not start"
export DBUS_SESSION_BUS_ADDRESS

# openbox runs its start-up command once it manages the screen
HOME=$work XDG_CONFIG_HOME=$work XDG_CACHE_HOME=$work XDG_DATA_HOME=$work \
    setpriv --pdeathsig TERM openbox --sm-disable --startup "sh -c 'echo ready >$work/wm'" >/dev/null 2>&1 &
session+=($!)
[ "$(first_line "$work/wm")" = ready ] || fail "openbox did not start"

export QT_QPA_PLATFORM=xcb KL_TEST_SESSION=$DISPLAY
# The sanitizers' stack frames are several times a release build's: the main thread gets room for the deepest
# nesting the engine allows (255 levels of calls), also through the client back end's extra layers.
ulimit -S -s 65536 2>/dev/null || true
setpriv --pdeathsig TERM "$@" &
program=$!
wait "$program"
status=$?
program=
exit "$status"
