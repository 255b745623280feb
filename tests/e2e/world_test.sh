#!/usr/bin/env bash
# The real vorn on the demo data under Xvfb: a new game from the main menu, the start script's
# two talk boxes clicked away, a screenshot of the village, the right button held toward the
# lower right for a second, a second screenshot: the ground has scrolled by the camera's move
# (rows of the first picture found again, moved) and the cell readout at the upper right has
# changed; the close box then ends the game. The screenshots are kept as artifacts.
VORN=$1
XWIN=$2
UI=$3   # the folder of the ui pictures (build/pkgsrc/ui)
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/lib.sh"
PIXEL="python3 $HERE/bmp_pixel.py"
export SDL_AUDIODRIVER=dummy

e2e_start_xvfb
WORK=$(mktemp -d)
e2e_demo_copy "$VORN" "$WORK"
cd "$WORK" || exit 1

./vorn "from=tavikrun;action=play" >>vorn.out 2>&1 &
GAME_PID=$!
id=$(e2e_wait_window "$GAME_PID" Kestrune) || fail "no window"

# The main menu, faded in: its background pixel is exactly the picture's.
want_bg=$($PIXEL "$UI/mainmenu.bmp" 30 30)
ok=
for _ in $(seq 300); do
    if [ "$("$XWIN" pixel "$id" 30 30 2>/dev/null)" = "$want_bg" ]; then ok=1; break; fi
    sleep 0.05
done
[ -n "$ok" ] || fail "the main menu did not appear"
sleep 0.3

# The new-game button, where the menu description puts it.
read -r sx sy < <(awk -F= '/^\[startButton\]/{s=1} s&&/^x=/{x=$2} s&&/^y=/{print x+0, $2+0; exit}' \
    "$HERE/../../content/main/mainmenu.ini" | tr -d '\r')
[ -n "$sx" ] || fail "no start button in mainmenu.ini"
xdotool mousemove --window "$id" $((sx + 40)) $((sy + 12)) click 1

# Play: the picture has left the menu and stands still (the fades are over).
last= steady=0
for _ in $(seq 200); do
    corner=$("$XWIN" pixel "$id" 30 30 2>/dev/null)
    now="$corner $("$XWIN" pixel "$id" 100 420 2>/dev/null) $("$XWIN" pixel "$id" 560 420 2>/dev/null)"
    # Neither the menu nor the black of the loading notice.
    if [ "$now" = "$last" ] && [ "$corner" != "$want_bg" ] && [ "$corner" != "0 0 0" ]; then
        steady=$((steady + 1))
        [ "$steady" -ge 6 ] && break
    else
        steady=0
    fi
    last=$now
    sleep 0.1
done
[ "$steady" -ge 6 ] || fail "the village did not settle after the new game"
# The start script's two words of the hero, each closed by a click; then the village in play.
for _ in 1 2; do
    xdotool mousemove --window "$id" 20 300 click 1
    sleep 0.6
done
last= steady=0
for _ in $(seq 100); do
    now="$("$XWIN" pixel "$id" 30 30 2>/dev/null) $("$XWIN" pixel "$id" 100 420 2>/dev/null) $("$XWIN" pixel "$id" 560 420 2>/dev/null)"
    if [ "$now" = "$last" ]; then
        steady=$((steady + 1))
        [ "$steady" -ge 6 ] && break
    else
        steady=0
    fi
    last=$now
    sleep 0.1
done
# The cursor away from the hero and from any role, so that nothing is hovered.
xdotool mousemove --window "$id" 20 300
sleep 0.3
"$XWIN" shot "$id" before.png || fail "no first screenshot"

# The right button held toward the lower right for a second walks the hero there.
xdotool mousemove --window "$id" 470 330 mousedown 3
sleep 1
xdotool mouseup 3
e2e_released "after the walk"
xdotool mousemove --window "$id" 20 300
sleep 1
"$XWIN" shot "$id" after.png || fail "no second screenshot"
if [ -n "${VORN_E2E_ARTIFACTS:-}" ]; then
    mkdir -p "$VORN_E2E_ARTIFACTS" && cp before.png "$VORN_E2E_ARTIFACTS/world_before.png" &&
        cp after.png "$VORN_E2E_ARTIFACTS/world_after.png"
fi

python3 "$HERE/scroll_check.py" before.png after.png > scroll.out 2>&1
rc=$?
cat scroll.out
[ "$rc" = 0 ] || fail "the map did not scroll as the hero walked: $(tr '\n' ' ' < scroll.out)"
kill -0 "$GAME_PID" 2>/dev/null || fail "vorn ended"
# The close box ends the game; its window goes with it.
"$XWIN" close "$id"
e2e_wait_exit "$GAME_PID" 20 || fail "vorn did not end at its close box"
e2e_wait_gone "$GAME_PID" || fail "the window stayed after the close box"
GAME_PID=
echo "world test passed"
