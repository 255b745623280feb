# Shared by the end-to-end tests: a private Xvfb display, waiting helpers, and a stand-in
# launcher that records how it was started.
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

e2e_cleanup() {
    [ -n "${GAME_PID:-}" ] && kill "$GAME_PID" 2>/dev/null
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null
    [ -n "${WORK:-}" ] && rm -rf "$WORK"
    return 0
}

# Waits until a window with this exact title is mapped; prints its id. A loaded machine can
# take long to start a program under the sanitizers: the game on two busy cores, with the
# fuzzer's coverage in its code, took more than 30 seconds. Up to a minute, well inside the
# tests' own time limits, so that a window that never comes is reported as such.
e2e_wait_window() {
    local title=$1 id=""
    for _ in $(seq 1200); do
        id=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.05
    done
    return 1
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
