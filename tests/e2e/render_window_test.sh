#!/usr/bin/env bash
# The renderer's sample screen in a real SDL window under Xvfb: the window's pixels equal the
# reviewed snapshot that the headless test compares with.
SAMPLE=$1
XWIN=$2
SNAPSHOT=$3
. "$(dirname "$0")/lib.sh"
export SDL_AUDIODRIVER=dummy

e2e_start_xvfb
WORK=$(mktemp -d)
cd "$WORK" || exit 1

"$SAMPLE" show &
GAME_PID=$!
id=$(e2e_wait_window "$GAME_PID" "Render sample") || fail "no window"
eval "$(xdotool getwindowgeometry --shell "$id")"
[ "$WIDTH" = 640 ] && [ "$HEIGHT" = 480 ] || fail "window is ${WIDTH}x${HEIGHT}"
# The picture is presented once the window is up; give the server a moment to show it.
ok=
for _ in $(seq 40); do
    "$XWIN" shot "$id" shot.png || fail "no screenshot"
    if "$SAMPLE" compare shot.png "$SNAPSHOT" >compare.txt; then ok=1; break; fi
    sleep 0.1
done
if [ -n "${VORN_E2E_ARTIFACTS:-}" ]; then mkdir -p "$VORN_E2E_ARTIFACTS" && cp shot.png "$VORN_E2E_ARTIFACTS/render-window.png"; fi
[ -n "$ok" ] || fail "the window differs from the snapshot: $(cat compare.txt)"
"$XWIN" close "$id"
e2e_wait_exit "$GAME_PID" 20 || fail "the sample did not end"
e2e_wait_gone "$GAME_PID" || fail "the sample's window stayed"
GAME_PID=
echo "render window test passed"
