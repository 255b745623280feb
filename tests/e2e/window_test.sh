#!/usr/bin/env bash
# The real vorn under Xvfb: without "action=play" it only starts the launcher; with it, a
# 640x480 window titled "Kestrune" opens in window mode and closes on Alt+F4 or its close box,
# starting the launcher with "time=end" and exiting 1.
VORN=$1
XWIN=$2
. "$(dirname "$0")/lib.sh"
export SDL_AUDIODRIVER=dummy

e2e_start_xvfb
WORK=$(mktemp -d)
e2e_demo_copy "$VORN" "$WORK"
cd "$WORK" || exit 1

# 1. No play argument: exit 0, the launcher with empty parameters, no log written.
./vorn from=tavikrun; rc=$?
[ "$rc" = 0 ] || fail "exit code $rc without action=play"
e2e_wait_launcher || fail "the launcher was not started without action=play"
[ "$(cat launcher.calls)" = "[]" ] || fail "launcher calls: $(cat launcher.calls)"
[ ! -e GameEngine.log ] || fail "GameEngine.log written without action=play"
rm -f launcher.calls

for how in altf4 closebox; do
    ./vorn "from=tavikrun;action=play" >>vorn.out 2>&1 &
    GAME_PID=$!
    id=$(e2e_wait_window Kestrune) || fail "no window ($how)"
    eval "$(xdotool getwindowgeometry --shell "$id")"
    [ "$WIDTH" = 640 ] && [ "$HEIGHT" = 480 ] || fail "window is ${WIDTH}x${HEIGHT}"
    "$XWIN" shot "$id" "window-$how.png" || fail "no screenshot"
    [ -s "window-$how.png" ] || fail "empty screenshot"
    if [ "$how" = altf4 ]; then
        xdotool windowfocus --sync "$id" 2>/dev/null || true
        xdotool key --window "$id" alt+F4
    else
        "$XWIN" close "$id"
    fi
    e2e_wait_exit "$GAME_PID" 20 || fail "vorn did not end after $how"
    GAME_PID=
    [ "$EXIT_CODE" = 1 ] || fail "exit code $EXIT_CODE after $how"
    e2e_wait_launcher || fail "the launcher was not started after $how"
    [ "$(cat launcher.calls)" = "[time=end]" ] || fail "launcher calls after $how: $(cat launcher.calls)"
    rm -f launcher.calls
    head -c 20 GameEngine.log | grep -q "Game Log" || fail "no log banner"
done
if [ -n "${VORN_E2E_ARTIFACTS:-}" ]; then mkdir -p "$VORN_E2E_ARTIFACTS" && cp window-*.png "$VORN_E2E_ARTIFACTS/"; fi
echo "window test passed"
