#!/usr/bin/env bash
# The real vorn on the demo data under Xvfb: the start-up pictures lead to the main menu, whose
# pixels at the buttons are those of the demo's menu pictures; a click on the exit button ends
# the program with exit code 1 after starting the launcher with "time=end".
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

# The exit button's picture and position, as the menu description gives them.
read -r ex ey < <(awk -F= '/^\[exitButton\]/{s=1} s&&/^x=/{x=$2} s&&/^y=/{print x+0, $2+0; exit}' \
    "$HERE/../../content/main/mainmenu.ini" | tr -d '\r')
[ -n "$ex" ] || fail "no exit button in mainmenu.ini"
bx=$((ex + 40)); by=$((ey + 12))   # a point inside the button picture
want_button=$($PIXEL "$UI/mm_exit.bmp" 40 12)
[ "$want_button" != key ] || fail "the probe point is transparent in the button picture"
want_bg=$($PIXEL "$UI/mainmenu.bmp" 30 30)

# Wait until the menu has faded in: the background pixel is exactly the picture's.
ok=
for _ in $(seq 300); do
    if [ "$("$XWIN" pixel "$id" 30 30 2>/dev/null)" = "$want_bg" ]; then ok=1; break; fi
    sleep 0.05
done
[ -n "$ok" ] || fail "the main menu did not appear (pixel $("$XWIN" pixel "$id" 30 30), want $want_bg)"
sleep 0.5
got=$("$XWIN" pixel "$id" "$bx" "$by")
[ "$got" = "$want_button" ] || fail "exit button pixel $got, want $want_button"
"$XWIN" shot "$id" menu.png || fail "no screenshot"

xdotool mousemove --window "$id" "$bx" "$by" click 1
e2e_wait_exit "$GAME_PID" 20 || fail "vorn did not end after the exit click"
e2e_wait_gone "$GAME_PID" || fail "the window stayed after the exit"
GAME_PID=
e2e_released "after the exit click"
[ "$EXIT_CODE" = 1 ] || fail "exit code $EXIT_CODE"
e2e_wait_launcher || fail "the launcher was not started"
[ "$(cat launcher.calls)" = "[time=end]" ] || fail "launcher calls: $(cat launcher.calls)"
if [ -n "${VORN_E2E_ARTIFACTS:-}" ]; then mkdir -p "$VORN_E2E_ARTIFACTS" && cp menu.png "$VORN_E2E_ARTIFACTS/"; fi
echo "menu test passed"
