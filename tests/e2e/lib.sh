# Shared by the end-to-end tests: a private Xvfb display, waiting helpers, and a stand-in
# launcher that records how it was started. A test leaves its display as it found it before each
# next step: the keys and buttons it pressed released (e2e_released), the windows of a program
# that ended gone (e2e_wait_gone). Windows are found by the process that owns them (its
# _NET_WM_PID), never by their title alone.
set -u

# -noreset: by default Xvfb resets itself whenever its last client leaves, and a program that
# connects during the reset loses its window to it (seen on two loaded cores, when a poll of
# xdotool was the last client before the program under test had connected).
e2e_start_xvfb() {
    local fdfile
    fdfile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$fdfile" 2>/dev/null &
    XVFB_PID=$!
    for _ in $(seq 400); do
        [ -s "$fdfile" ] && break
        sleep 0.05
    done
    [ -s "$fdfile" ] || { echo "FAIL: Xvfb did not start" >&2; exit 1; }
    DISPLAY=":$(head -n1 "$fdfile")"
    export DISPLAY
    rm -f "$fdfile"
    trap e2e_cleanup EXIT
}

# The programs the test started end first, then the display; each is waited for, so that
# nothing of the test outlives it.
e2e_cleanup() {
    local pid
    for pid in ${GAME_PID:-} ${OTHER_PID:-}; do
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    if [ -n "${XVFB_PID:-}" ]; then
        kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
    fi
    [ -n "${WORK:-}" ] && rm -rf "$WORK"
    return 0
}

# Waits until the process has a mapped window with this exact title; prints its id. A loaded
# machine can take long to start a program under the sanitizers: the game on two busy cores,
# with the fuzzer's coverage in its code, took more than 30 seconds. Up to a minute, well inside
# the tests' own time limits, so that a window that never comes is reported as such; at once
# when the process has ended.
e2e_wait_window() {
    local pid=$1 title=$2 id=""
    for _ in $(seq 1200); do
        id=$(xdotool search --all --onlyvisible --pid "$pid" --name "^${title}\$" 2>/dev/null | head -n1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.05
    done
    return 1
}

# Waits (up to 10 s) until the process, ended, has no window left on the display.
e2e_wait_gone() {
    local pid=$1
    for _ in $(seq 200); do
        [ -z "$(xdotool search --pid "$pid" 2>/dev/null)" ] && return 0
        sleep 0.05
    done
    return 1
}

# Keys for a window: it gets the focus first, then the keys go to the focus, pressed and
# released through the server's test extension. Never to the window by its id (xdotool key
# --window): a window that closes on a press (Alt+F4) is gone by the releases, which xdotool
# then sends to no window, and the server keeps the keys down for whatever has the focus next.
e2e_key() {
    local id=$1
    shift
    xdotool windowfocus --sync "$id" 2>/dev/null || true
    xdotool key "$@"
}

# Fails the test when the server still holds down a key or a pointer button, after letting them
# go: what the test pressed must be released before its next step. Needs XWIN (tests/xwin).
e2e_released() {
    local held what name
    held=$("$XWIN" held 2>&1) && return 0
    while read -r what name _; do
        case "$what" in
            key) xdotool keyup "$name" 2>/dev/null ;;
            button) xdotool mouseup "$name" 2>/dev/null ;;
        esac
    done <<<"$held"
    fail "the display still holds down: $(echo $held) ($*)"
}

# Waits for a background process and sets EXIT_CODE; fails after the timeout in seconds.
e2e_wait_exit() {
    local pid=$1 timeout=${2:-20}
    for _ in $(seq $((timeout * 20))); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid"
            EXIT_CODE=$?
            return 0
        fi
        sleep 0.05
    done
    return 1
}

# A private copy of the demo folder beside the given vorn: links to its data, the program
# itself copied, a launcher stand-in instead of the real one.
e2e_demo_copy() {
    local vorn=$1 dir=$2 entry
    for entry in "$(dirname "$vorn")"/*; do
        case "$(basename "$entry")" in
            vorn|launcher|GameEngine.log|exceptionLog.log|www) ;;
            *) ln -s "$entry" "$dir/" ;;
        esac
    done
    cp "$vorn" "$dir/vorn"
    e2e_fake_launcher "$dir"
}

# The launcher is started detached: the program that starts it may end before it has run.
# Waits (up to 10 s) until the stand-in has written launcher.calls in the folder.
e2e_wait_launcher() {
    local dir=${1:-.}
    for _ in $(seq 200); do
        [ -s "$dir/launcher.calls" ] && return 0
        sleep 0.05
    done
    return 1
}

# A launcher stand-in that appends its arguments to launcher.calls.
e2e_fake_launcher() {
    local dir=$1
    cat >"$dir/launcher" <<'SH'
#!/bin/sh
printf '[%s]\n' "$*" >> "$(dirname "$0")/launcher.calls"
SH
    chmod +x "$dir/launcher"
}

fail() {
    echo "FAIL: $*" >&2
    # What the programs said, when the test kept it.
    if [ -n "${WORK:-}" ]; then
        for f in "$WORK"/*.out "$WORK"/GameEngine.log; do
            [ -s "$f" ] && { echo "--- $f" >&2; tail -n 30 "$f" >&2; }
        done
    fi
    exit 1
}
