#!/usr/bin/env bash
# The real vorn under Xvfb: without "action=play" it only starts the launcher; with it, a
# 640x480 window titled "Kestrune", with the game's icon, opens in window mode and closes on
# Alt+F4 or its close box, starting the launcher with "time=end" and exiting 1; the keys are
# released and the window is gone before the next run. Without its item database the game shows
# its failure boxes as windows, one after the other, each answered with Return.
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

# Says whether the game still runs, for a window that went away.
game_state() {
    if kill -0 "$GAME_PID" 2>/dev/null; then echo "the game still runs"; else wait "$GAME_PID"; echo "the game ended with $?"; fi
}

for how in altf4 closebox; do
    # Traced (the boxes it shows, its start-up steps), for the output shown on a failure.
    VORN_TRACE=1 ./vorn "from=tavikrun;action=play" >>vorn.out 2>&1 &
    GAME_PID=$!
    id=$(e2e_wait_window "$GAME_PID" Kestrune) || fail "no window ($how): $(game_state)"
    eval "$(xdotool getwindowgeometry --shell "$id")"
    [ "$WIDTH" = 640 ] && [ "$HEIGHT" = 480 ] || fail "window is ${WIDTH}x${HEIGHT}"
    "$XWIN" shot "$id" "window-$how.png" || fail "no screenshot of window $id ($how): $(game_state)"
    [ -s "window-$how.png" ] || fail "empty screenshot"
    icon=$("$XWIN" icon "$id" "window-icon.png") || fail "the window has no icon ($how)"
    [ "$icon" = "64 64" ] || fail "the window's icon pictures: $icon"
    if [ "$how" = altf4 ]; then
        e2e_key "$id" alt+F4
    else
        "$XWIN" close "$id"
    fi
    e2e_wait_exit "$GAME_PID" 20 || fail "vorn did not end after $how"
    e2e_wait_gone "$GAME_PID" || fail "the window stayed after $how"
    GAME_PID=
    e2e_released "after $how"
    [ "$EXIT_CODE" = 1 ] || fail "exit code $EXIT_CODE after $how"
    e2e_wait_launcher || fail "the launcher was not started after $how"
    [ "$(cat launcher.calls)" = "[time=end]" ] || fail "launcher calls after $how: $(cat launcher.calls)"
    rm -f launcher.calls
    head -c 20 GameEngine.log | grep -q "Game Log" || fail "no log banner"
done
# 2. A start-up failure on a copy of the demo without its item database: the box "Load item
# database failed!" (caption "Error") appears as a window; Return answers it; "Initialize
# application failed." follows, also answered with Return; exit code 1, the launcher with
# "time=end". The boxes need the X core fonts: without them SDL cannot show one at all.
BROKEN="$WORK/broken"
mkdir "$BROKEN"
e2e_demo_copy "$VORN" "$BROKEN"
rm "$BROKEN/data"
mkdir "$BROKEN/data"
for f in "$(dirname "$VORN")"/data/*; do
    [ "$(basename "$f")" = items.itm ] || ln -s "$f" "$BROKEN/data/"
done
cd "$BROKEN" || exit 1
VORN_TRACE=1 ./vorn "from=tavikrun;action=play" >"$WORK/broken.out" 2>&1 &
GAME_PID=$!

# The boxes' lines in the trace, in order.
box_lines() { grep -o 'message box ".*' "$WORK/broken.out"; }

# A mapped window titled "Error": SDL's boxes carry their title only as UTF-8, which
# xdotool's name search does not read, so every window's name is asked for. The boxes carry no
# process id either; on this display they are the game's, the windows of every earlier run and
# box being gone.
find_box() {
    local id
    for id in $(xdotool search --onlyvisible --class "" 2>/dev/null); do
        [ "$(xdotool getwindowname "$id" 2>/dev/null)" = Error ] && { echo "$id"; return 0; }
    done
    return 1
}

# Waits until the trace holds the line of the n-th box and a window titled "Error" shows it;
# prints the window's id.
wait_box() {
    local n=$1 text=$2 id
    for _ in $(seq 600); do
        if [ "$(box_lines | wc -l)" -ge "$n" ]; then
            [ "$(box_lines | sed -n "${n}p")" = "message box \"Error\": $text" ] ||
                fail "box $n: $(box_lines | sed -n "${n}p")"
            id=$(find_box) && { echo "$id"; return 0; }
        fi
        sleep 0.05
    done
    return 1
}
# Return for the box. SDL shows each box from a connection of its own, which the X server may
# give the ids of the one before: a box is known to be gone once the next box's line is traced
# (the box before has returned, its window destroyed) or once the game has ended.
answer_box() {
    e2e_key "$1" Return
    e2e_released "after answering box $1"
}
no_box_left() {
    for _ in $(seq 200); do
        find_box >/dev/null || return 0
        sleep 0.05
    done
    return 1
}

box=$(wait_box 1 "Load item database failed!") || fail "no window for the item database box"
"$XWIN" shot "$box" window-box.png || fail "no screenshot of the box"
[ "$(box_lines | wc -l)" = 1 ] || fail "a second box before the first was answered"
answer_box "$box"
box=$(wait_box 2 "Initialize application failed.") || fail "no window for the start-up box"
answer_box "$box"
e2e_wait_exit "$GAME_PID" 20 || fail "vorn did not end after its failure boxes"
e2e_wait_gone "$GAME_PID" || fail "a window stayed after the failed start-up"
no_box_left || fail "a box stayed after the failed start-up"
GAME_PID=
[ "$EXIT_CODE" = 1 ] || fail "exit code $EXIT_CODE after the failed start-up"
[ "$(box_lines | wc -l)" = 2 ] || fail "boxes: $(box_lines)"
e2e_wait_launcher || fail "the launcher was not started after the failed start-up"
[ "$(cat launcher.calls)" = "[time=end]" ] || fail "launcher calls after the failed start-up: $(cat launcher.calls)"
cd "$WORK" || exit 1

if [ -n "${VORN_E2E_ARTIFACTS:-}" ]; then
    mkdir -p "$VORN_E2E_ARTIFACTS" && cp window-*.png broken/window-box.png "$VORN_E2E_ARTIFACTS/"
fi
echo "window test passed"
