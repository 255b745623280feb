#!/usr/bin/env bash
# The platform layer's pointer in a real SDL window under Xvfb: moved with no button, and moved
# again while the right button is held (the hero's walk), it is seen where it is each time.
PROBE=$1
XWIN=$2
. "$(dirname "$0")/lib.sh"
export SDL_AUDIODRIVER=dummy

e2e_start_xvfb
WORK=$(mktemp -d)
cd "$WORK" || exit 1
"$PROBE" "$WORK/pointer.txt" >probe.out 2>&1 &
GAME_PID=$!
id=$(e2e_wait_window "$GAME_PID" "Pointer probe") || fail "no window"

# Waits until the probe reports the pointer at (x, y) with these buttons held.
expect() {
    for _ in $(seq 100); do
        [ "$(cat "$WORK/pointer.txt" 2>/dev/null)" = "$1 $2 $3" ] && return 0
        sleep 0.05
    done
    fail "pointer $(cat "$WORK/pointer.txt" 2>/dev/null), want $1 $2 buttons $3 ($4)"
}

xdotool mousemove --window "$id" 100 240
expect 100 240 0 "moved"
xdotool mousedown 3
expect 100 240 2 "right button held"
for p in "540 240" "320 60" "20 400"; do
    set -- $p
    xdotool mousemove --window "$id" "$1" "$2"
    expect "$1" "$2" 2 "moved with the right button held"
done
xdotool mouseup 3
e2e_released "after the right button"
xdotool mousemove --window "$id" 300 300
expect 300 300 0 "released and moved"
"$XWIN" close "$id"
e2e_wait_exit "$GAME_PID" 20 || fail "the probe did not end at its close box"
e2e_wait_gone "$GAME_PID" || fail "the probe's window stayed"
GAME_PID=
echo "pointer test passed"
