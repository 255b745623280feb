#!/usr/bin/env bash
# The real vorn under Xvfb, at its main menu: it runs frames while its window has the focus,
# none while another window has it, and runs them again as soon as it has the focus back, with
# no key pressed and the pointer not moved. The frames are counted by the status line the game
# writes once a frame while VORN_E2E_STATUS names a file.
VORN=$1
XWIN=$2
. "$(dirname "$0")/lib.sh"
export SDL_AUDIODRIVER=dummy

e2e_start_xvfb
WORK=$(mktemp -d)
e2e_demo_copy "$VORN" "$WORK"
cd "$WORK" || exit 1

VORN_E2E_STATUS="$WORK/status.txt" ./vorn "from=tavikrun;action=play" >>vorn.out 2>&1 &
GAME_PID=$!
id=$(e2e_wait_window "$GAME_PID" Kestrune) || fail "no window"

# The number of frames the game has run.
frame() { sed -n 's/^frame=\([0-9]*\)|.*/\1/p' "$WORK/status.txt" 2>/dev/null; }
# Waits (up to the seconds given) until more than `after` frames have run; prints the count.
frames_after() {
    local after=$1 seconds=$2 now
    for _ in $(seq $((seconds * 20))); do
        now=$(frame)
        [ -n "$now" ] && [ "$now" -gt "$after" ] && { echo "$now"; return 0; }
        sleep 0.05
    done
    echo "${now:-none}"
    return 1
}

xdotool windowfocus --sync "$id" 2>/dev/null || true
first=$(frames_after 0 30) || fail "no frames at the start"
frames_after $((first + 10)) 10 >/dev/null || fail "the frames did not go on with the focus (from $first to $(frame))"

# Another window takes the focus: the frames stop.
"$XWIN" other-window >other.id 2>other.err &
OTHER_PID=$!
other=$(e2e_wait_window "$OTHER_PID" "Other window") || fail "no other window"
xdotool windowfocus --sync "$other" || fail "the other window did not get the focus"
sleep 1  # the focus change reaches the game
stopped=$(frame)
sleep 1.5
[ "$(frame)" = "$stopped" ] || fail "frames ran without the focus: from $stopped to $(frame)"

# The focus back, nothing else: frames again within a few of the game's frames (a loaded
# machine is given a few seconds).
xdotool windowfocus --sync "$id" || fail "the game's window did not get the focus back"
again=$(frames_after "$stopped" 5) || fail "no frames with the focus back: still $again"
frames_after $((again + 10)) 10 >/dev/null || fail "the frames did not go on with the focus back (from $again to $(frame))"
e2e_released "after the focus changes"

# The other window ends and goes; the game ends at its close box.
kill "$OTHER_PID"
wait "$OTHER_PID" 2>/dev/null
e2e_wait_gone "$OTHER_PID" || fail "the other window stayed"
OTHER_PID=
"$XWIN" close "$id"
e2e_wait_exit "$GAME_PID" 20 || fail "vorn did not end at its close box"
e2e_wait_gone "$GAME_PID" || fail "the window stayed after the close box"
GAME_PID=
[ "$EXIT_CODE" = 1 ] || fail "exit code $EXIT_CODE"
echo "focus test passed"
