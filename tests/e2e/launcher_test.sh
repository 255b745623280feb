#!/usr/bin/env bash
# The real launcher under Xvfb against a loopback page server: it shows the start page, offers
# the news item about a second after it opens (No twice offers it twice, Yes opens the link in
# the browser and stores NewsId beside the launcher), "Start Game!" starts the game from the
# current directory with exactly its play argument, "Exit" starts nothing, "time=end" shows the
# end page, "APP:" links load nothing, a server that never answers leaves it usable, a page
# saves no file (a script-clicked download link, a response sent as an attachment), and a link
# that opens a new window goes to the browser when it is a web address and nowhere else.
#   launcher_test.sh <launcher> <xwin> <pageserver.py> <demo www folder> <host:port>
LAUNCHER=$1
XWIN=$2
PAGESERVER=$3
DEMO_WWW=$4
HOST=$5
. "$(dirname "$0")/lib.sh"

unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY
export no_proxy=127.0.0.1,localhost

# The page server's port is fixed at build time, so runs from several build trees on one
# machine take turns at it instead of failing on a port in use.
exec 9>"/tmp/vorn-e2e-web-${HOST##*:}.lock"
flock -w 240 9 || { echo "FAIL: the page server's port stayed taken" >&2; exit 1; }

e2e_start_xvfb
WORK=$(mktemp -d)
SERVER_PID=
stop_server() {
    if [ -n "$SERVER_PID" ]; then
        kill "$SERVER_PID" 2>/dev/null
        wait "$SERVER_PID" 2>/dev/null
        SERVER_PID=
    fi
}
cleanup() {
    stop_server
    e2e_cleanup
}
trap cleanup EXIT

# The launcher in a folder of its own, with its own game.ini; the game stand-in in another
# folder, from which the launcher is started; a browser stand-in that records the links.
mkdir -p "$WORK/bin" "$WORK/play" "$WORK/xdg/data/applications" "$WORK/xdg/config"
cp "$LAUNCHER" "$WORK/bin/launcher"
printf '[MDfile]\r\nwindowmode=1\r\n' >"$WORK/bin/game.ini"
cp "$WORK/bin/game.ini" "$WORK/game.ini.orig"
fake_vorn() {
    cat >"$1/vorn" <<'SH'
#!/bin/sh
printf '[%s] %s\n' "$*" "$PWD" >> "$(dirname "$0")/vorn.calls"
SH
    chmod +x "$1/vorn"
}
fake_vorn "$WORK/play"
cat >"$WORK/browser" <<SH
#!/bin/sh
printf '%s\n' "\$*" >> "$WORK/browser.calls"
SH
chmod +x "$WORK/browser"
cat >"$WORK/xdg/data/applications/e2e-browser.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Test browser
Exec=$WORK/browser %u
MimeType=x-scheme-handler/http;x-scheme-handler/https;
DESKTOP
printf '[Default Applications]\nx-scheme-handler/http=e2e-browser.desktop\nx-scheme-handler/https=e2e-browser.desktop\n' \
    >"$WORK/xdg/config/mimeapps.list"
export XDG_DATA_HOME="$WORK/xdg/data" XDG_CONFIG_HOME="$WORK/xdg/config"
# A fresh home with its own download folder, so that a file the launcher saves is seen here and
# never lands in the user's.
mkdir -p "$WORK/home/Downloads"
printf 'XDG_DOWNLOAD_DIR="%s/home/Downloads"\n' "$WORK" >"$WORK/xdg/config/user-dirs.dirs"
export HOME="$WORK/home" XDG_CACHE_HOME="$WORK/home/.cache"

# The pages: the demo's, with a news answer of the test's and a crash page of two links.
cp -r "$DEMO_WWW" "$WORK/www"
printf 'id=E2E-News-7|text=Test news: open the news page?|url=http://%s/en/news.html|' "$HOST" \
    >"$WORK/www/en/getnews.asp"
cat >"$WORK/www/en/crash.asp" <<'HTML'
<!DOCTYPE html>
<html><head><style>
  html, body { margin: 0; height: 100%; overflow: hidden; }
  a { display: block; height: 50vh; }
  #app { background: #00aa00; }
  #page { background: #0000aa; }
</style></head>
<body><a id="app" href="APP:Play"></a><a id="page" href="/en/end.asp?from=link"></a></body></html>
HTML
LOG="$WORK/requests.log"

start_server() {
    rm -f "$WORK/ready"
    python3 "$PAGESERVER" --root "$WORK/www" --bind "$HOST" --log "$LOG" --ready "$WORK/ready" "$@" &
    SERVER_PID=$!
    for _ in $(seq 100); do
        [ -e "$WORK/ready" ] && return 0
        kill -0 "$SERVER_PID" 2>/dev/null || break
        sleep 0.05
    done
    fail "the page server did not start on $HOST (port in use?)"
}

# Starts the launcher from a folder and waits for its dialog; sets LPID, DLG and the pixel
# rectangles of the page and the buttons from the dialog's base units.
start_launcher() {
    local dir=$1
    shift
    (cd "$dir" && exec "$WORK/bin/launcher" "$@") 2>"$WORK/launcher.out" &
    LPID=$!
    GAME_PID=$LPID
    DLG=$(e2e_wait_window "$LPID" Kestrune) || fail "no launcher dialog ($*)"
    T_OPEN=$(date +%s%N)
    eval "$(xdotool getwindowgeometry --shell "$DLG")"
    # The client area is 277x255 dialog units: recover the base units and place the buttons.
    BX=$(( (WIDTH * 4 + 138) / 277 ))
    BY=$(( (HEIGHT * 8 + 127) / 255 ))
    [ "$WIDTH" = $(( (277 * BX + 2) / 4 )) ] && [ "$HEIGHT" = $(( (255 * BY + 4) / 8 )) ] ||
        fail "dialog ${WIDTH}x${HEIGHT} is no whole 277x255 dialog units"
    PAGE_H=$(( (169 * BY + 4) / 8 ))
    BTN_Y=$(( (224 * BY + 4) / 8 + (22 * BY + 4) / 16 ))
    START_X=$(( (25 * BX + 2) / 4 + (94 * BX + 2) / 8 ))
    EXIT_X=$(( (158 * BX + 2) / 4 + (94 * BX + 2) / 8 ))
}

# The launcher's mapped windows titled "Kestrune": the dialog, and the news box over it.
launcher_windows() { xdotool search --all --onlyvisible --pid "$LPID" --name '^Kestrune$' 2>/dev/null; }

# Waits for the news box over the dialog; prints its id and the time it was seen.
wait_box() {
    local id
    for _ in $(seq 400); do
        for id in $(launcher_windows); do
            if [ "$id" != "$DLG" ]; then
                echo "$id $(date +%s%N)"
                return 0
            fi
        done
        sleep 0.05
    done
    return 1
}

# True when no box shows over the dialog for the given seconds.
no_box_for() {
    local id end=$(( $(date +%s%N) + $1 * 1000000000 ))
    while [ "$(date +%s%N)" -lt "$end" ]; do
        for id in $(launcher_windows); do
            [ "$id" != "$DLG" ] && return 1
        done
        sleep 0.1
    done
    return 0
}

# Waits until the window is no longer shown.
wait_gone() {
    for _ in $(seq 100); do
        launcher_windows | grep -qx "$1" || return 0
        sleep 0.05
    done
    return 1
}

wait_request() {
    for _ in $(seq 200); do
        grep -q "$1" "$LOG" 2>/dev/null && return 0
        sleep 0.05
    done
    return 1
}

click() {
    xdotool mousemove --window "$1" "$2" "$3" click 1
    e2e_released "after a click at $2,$3"
}
press() {
    xdotool windowfocus --sync "$1" 2>/dev/null || true
    sleep 0.2
    xdotool key "$2"
    e2e_released "after $2"
}
# The launcher ends, and its windows go with it, before the next step.
wait_launcher_exit() {
    e2e_wait_exit "$LPID" "${1:-15}" || fail "the launcher did not end ($2)"
    e2e_wait_gone "$LPID" || fail "the launcher's windows stayed ($2)"
    GAME_PID=
    [ "$EXIT_CODE" = 0 ] || fail "the launcher exited with $EXIT_CODE ($2)"
}

# Whether a pixel of the window is near the colour "r g b".
pixel_near() {
    local got
    got=$("$XWIN" pixel "$1" "$2" "$3") || return 1
    set -- $got "$4" "$5" "$6"
    local d
    for d in $(( $1 - $4 )) $(( $2 - $5 )) $(( $3 - $6 )); do
        [ "${d#-}" -le 24 ] || return 1
    done
}

# Whether a pixel of the window is dark (the demo pages are; the empty view and the dialog
# background are light).
pixel_dark() {
    local got
    got=$("$XWIN" pixel "$1" "$2" "$3") || return 1
    set -- $got
    [ "$1" -lt 100 ] && [ "$2" -lt 100 ] && [ "$3" -lt 100 ]
}

start_server
: >"$LOG"

# 1. The start page; the box about a second after the dialog opened; No; then Exit.
start_launcher "$WORK/play"
wait_request "GET /en/start.asp " || fail "the start page was not asked for"
seen=$(wait_box) || fail "no news box"
BOX=${seen% *}
ms=$(( (${seen#* } - T_OPEN) / 1000000 ))
# Not before its one-second timer; on a loaded machine (the sanitizer run) it may come late.
[ "$ms" -ge 700 ] && [ "$ms" -le 20000 ] || fail "the news box came after ${ms} ms"
grep -q "GET /en/getnews.asp 200 HttpPoster$" "$LOG" || fail "no news request with the user agent: $(cat "$LOG")"
"$XWIN" shot "$BOX" "$WORK/launcher-news.png" || fail "no screenshot of the box"
press "$BOX" Escape
wait_gone "$BOX" || fail "the box stayed after Esc"
cmp -s "$WORK/bin/game.ini" "$WORK/game.ini.orig" || fail "No changed game.ini"
sleep 1
"$XWIN" shot "$DLG" "$WORK/launcher-start.png" || fail "no screenshot"
pixel_near "$DLG" 5 5 29 47 59 || fail "the start page is not shown: $("$XWIN" pixel "$DLG" 5 5)"
# Where the box stood, the page is drawn again.
pixel_dark "$DLG" $((WIDTH / 2)) $((PAGE_H * 3 / 4)) ||
    fail "the page was not redrawn under the box: $("$XWIN" pixel "$DLG" $((WIDTH / 2)) $((PAGE_H * 3 / 4)))"
click "$DLG" "$EXIT_X" "$BTN_Y"
wait_launcher_exit 15 "Exit"
[ ! -e "$WORK/play/vorn.calls" ] || fail "Exit started the game"

# 2. No again offers the item again; Yes opens the link and stores the id beside the
# launcher; "Start Game!" starts the game from the current directory.
start_launcher "$WORK/play"
seen=$(wait_box) || fail "the news item was not offered again after No"
BOX=${seen% *}
press "$BOX" Return
wait_gone "$BOX" || fail "the box stayed after Return"
# The id is stored once the browser has been started, which can come after the box is gone.
for _ in $(seq 100); do
    printf '[MDfile]\r\nwindowmode=1\r\nNewsId=E2E-News-7\r\n' | cmp -s - "$WORK/bin/game.ini" && break
    sleep 0.05
done
printf '[MDfile]\r\nwindowmode=1\r\nNewsId=E2E-News-7\r\n' | cmp -s - "$WORK/bin/game.ini" ||
    fail "game.ini after Yes: $(od -c "$WORK/bin/game.ini")"
[ ! -e "$WORK/play/game.ini" ] || fail "game.ini written in the current directory"
for _ in $(seq 100); do [ -s "$WORK/browser.calls" ] && break; sleep 0.05; done
[ "$(cat "$WORK/browser.calls" 2>/dev/null)" = "http://$HOST/en/news.html" ] ||
    fail "browser calls: $(cat "$WORK/browser.calls" 2>/dev/null)"
click "$DLG" "$START_X" "$BTN_Y"
wait_launcher_exit 15 "Start Game!"
for _ in $(seq 100); do [ -s "$WORK/play/vorn.calls" ] && break; sleep 0.05; done
[ "$(cat "$WORK/play/vorn.calls")" = "[from=tavikrun;action=play] $WORK/play" ] ||
    fail "game calls: $(cat "$WORK/play/vorn.calls")"

# 3. From a current directory far longer than 255 characters, with the stored id in other
# letter case: no box; Enter presses the default button "Start Game!".
DEEP="$WORK/play"
while [ ${#DEEP} -lt 320 ]; do DEEP="$DEEP/a-folder-deep-down"; done
mkdir -p "$DEEP"
fake_vorn "$DEEP"
printf '[MDfile]\r\nwindowmode=1\r\nNewsId=e2e-news-7\r\n' >"$WORK/bin/game.ini"
requests=$(grep -c getnews "$LOG")
start_launcher "$DEEP"
no_box_for 3 || fail "the accepted item was offered again"
[ "$(grep -c getnews "$LOG")" = $((requests + 1)) ] || fail "the news was not checked"
press "$DLG" Return
wait_launcher_exit 15 "Enter"
for _ in $(seq 100); do [ -s "$DEEP/vorn.calls" ] && break; sleep 0.05; done
[ "$(cat "$DEEP/vorn.calls")" = "[from=tavikrun;action=play] $DEEP" ] ||
    fail "game calls from the deep folder: $(cat "$DEEP/vorn.calls")"

# 4. "time=end" shows the end page; the close box ends the launcher and starts nothing.
: >"$LOG"
start_launcher "$WORK/play" "time=end"
wait_request "GET /en/end.asp " || fail "the end page was not asked for: $(cat "$LOG")"
no_box_for 2 || fail "a box over the end page"
"$XWIN" shot "$DLG" "$WORK/launcher-end.png" || fail "no screenshot"
pixel_near "$DLG" 5 5 58 42 30 || fail "the end page is not shown: $("$XWIN" pixel "$DLG" 5 5)"
"$XWIN" close "$DLG"
wait_launcher_exit 15 "the close box"
[ "$(wc -l <"$WORK/play/vorn.calls")" = 1 ] || fail "the close box started the game"
grep -q "crash.asp\|start.asp" "$LOG" && fail "another page was asked for: $(cat "$LOG")"

# 5. "time=crash": a click on an "APP:" link loads nothing, a click on a page link does.
: >"$LOG"
start_launcher "$WORK/play" "time=crash"
wait_request "GET /en/crash.asp " || fail "the crash page was not asked for"
no_box_for 2 || fail "a box over the crash page"
pixel_near "$DLG" 20 $((PAGE_H / 4)) 0 170 0 || fail "no app link at the top: $("$XWIN" pixel "$DLG" 20 $((PAGE_H / 4)))"
lines=$(wc -l <"$LOG")
click "$DLG" 20 $((PAGE_H / 4))
sleep 1.5
[ "$(wc -l <"$LOG")" = "$lines" ] || fail "the APP: link was loaded: $(cat "$LOG")"
pixel_near "$DLG" 20 $((PAGE_H / 4)) 0 170 0 || fail "the page changed after the APP: link"
click "$DLG" 20 $((PAGE_H * 3 / 4))
wait_request "GET /en/end.asp?from=link " || fail "a page link was not followed: $(cat "$LOG")"
press "$DLG" Escape
wait_launcher_exit 15 "Esc"
[ "$(wc -l <"$WORK/play/vorn.calls")" = 1 ] || fail "Esc started the game"

# 6. A server that takes the connection and never answers: no box, and once the request
# has timed out the dialog answers again.
stop_server
start_server --silent
start_launcher "$WORK/play"
no_box_for 7 || fail "a box without an answer"
click "$DLG" "$START_X" "$BTN_Y"
wait_launcher_exit 6 "Start Game! after the silent server"
for _ in $(seq 100); do [ "$(wc -l <"$WORK/play/vorn.calls")" = 2 ] && break; sleep 0.05; done
[ "$(tail -n 1 "$WORK/play/vorn.calls")" = "[from=tavikrun;action=play] $WORK/play" ] ||
    fail "game calls after the silent server: $(cat "$WORK/play/vorn.calls")"

# 7. A page that a script makes save a file (a link with the download attribute, clicked at
# load) and links the user clicks to files sent as attachments, one of a type the view could
# show and one of a type it cannot: nothing is saved anywhere, the page stays and the dialog
# still answers.
stop_server
printf 'payload of the download link\n' >"$WORK/www/en/e2e-payload.bin"
printf '<p>page sent as an attachment</p>\n' >"$WORK/www/en/e2e-attachment.html"
printf 'payload sent as an attachment\n' >"$WORK/www/en/e2e-attachment.txt"
cat >"$WORK/www/en/start.asp" <<'HTML'
<!DOCTYPE html>
<html><head><style>
  html, body { margin: 0; height: 100%; overflow: hidden; }
  a { display: block; height: 50vh; background: #aa0000; }
</style></head>
<body>
<a href="/en/e2e-attachment.html"></a><a href="/en/e2e-attachment.txt"></a>
<a id="save" href="/en/e2e-payload.bin" download="e2e-payload.bin" hidden></a>
<script>document.getElementById("save").click();</script>
</body></html>
HTML
: >"$LOG"
start_server --attachment /en/e2e-attachment.html --attachment /en/e2e-attachment.txt
start_launcher "$WORK/play"
wait_request "GET /en/e2e-payload.bin " || fail "the page did not ask for its download: $(cat "$LOG")"
wait_request "GET /en/getnews.asp " || fail "the news was not checked"
no_box_for 1 || fail "a box over the download page"
pixel_near "$DLG" 20 20 170 0 0 || fail "the download page is not shown: $("$XWIN" pixel "$DLG" 20 20)"
for name in html txt; do
    [ "$name" = html ] && y=$((PAGE_H / 4)) || y=$((PAGE_H * 3 / 4))
    click "$DLG" 20 "$y"
    wait_request "GET /en/e2e-attachment.$name " || fail "the $name attachment was not asked for: $(cat "$LOG")"
done
# Time for a download to write its file.
sleep 3
saved=$(find "$WORK" -path "$WORK/www" -prune -o -type f \( -name 'e2e-payload*' -o -name 'e2e-attachment*' \) -print)
[ -z "$saved" ] || fail "the launcher saved files: $saved"
[ -z "$(ls -A "$WORK/home/Downloads")" ] || fail "files in the download folder: $(ls -A "$WORK/home/Downloads")"
# The download link's download was started by the page and cancelled; the attachments were
# never taken as downloads at all.
grep -q "download of http://$HOST/en/e2e-payload.bin was cancelled" "$WORK/launcher.out" ||
    fail "no cancelled download: $(cat "$WORK/launcher.out")"
grep -q "e2e-attachment" "$WORK/launcher.out" && fail "an attachment became a download: $(cat "$WORK/launcher.out")"
pixel_near "$DLG" 20 20 170 0 0 || fail "the page changed after the attachments: $("$XWIN" pixel "$DLG" 20 20)"
click "$DLG" "$EXIT_X" "$BTN_Y"
wait_launcher_exit 15 "Exit after the downloads"

# 8. Links that open a new window: a web address the user clicks goes to the browser and is
# not loaded in the page; an "APP:" link and a link of another scheme open nothing, nor do a
# script's click and window.open at load. The page stays.
cat >"$WORK/www/en/start.asp" <<'HTML'
<!DOCTYPE html>
<html><head><style>
  html, body { margin: 0; height: 100%; overflow: hidden; }
  a { display: block; height: 33.3vh; }
  #web { background: #aa0000; }
  #app { background: #00aa00; }
  #file { background: #0000aa; }
</style></head>
<body><a id="web" target="_blank" href="/en/news.html?from=blank"></a><a id="app" target="_blank" href="APP:Blank"></a><a id="file" target="_blank" href="file:///etc/hostname"></a>
<a id="auto" target="_blank" href="/en/news.html?from=script" hidden></a>
<script>document.getElementById("auto").click(); window.open("/en/news.html?from=open");</script>
</body></html>
HTML
: >"$LOG"
calls=$(wc -l <"$WORK/browser.calls")
start_launcher "$WORK/play"
wait_request "GET /en/start.asp " || fail "the page of new-window links was not asked for"
wait_request "GET /en/getnews.asp " || fail "the news was not checked"
no_box_for 1 || fail "a box over the page of new-window links"
lines=$(wc -l <"$LOG")
pixel_near "$DLG" 20 $((PAGE_H / 6)) 170 0 0 || fail "no new-window link at the top: $("$XWIN" pixel "$DLG" 20 $((PAGE_H / 6)))"
click "$DLG" 20 $((PAGE_H / 6))
for _ in $(seq 100); do [ "$(wc -l <"$WORK/browser.calls")" -gt "$calls" ] && break; sleep 0.05; done
[ "$(tail -n +$((calls + 1)) "$WORK/browser.calls")" = "http://$HOST/en/news.html?from=blank" ] ||
    fail "browser calls after the new-window link: $(cat "$WORK/browser.calls")"
for y in $((PAGE_H / 2)) $((PAGE_H * 5 / 6)); do
    click "$DLG" 20 "$y"
done
sleep 1.5
[ "$(wc -l <"$WORK/browser.calls")" = $((calls + 1)) ] ||
    fail "an APP: or file: link reached the browser: $(cat "$WORK/browser.calls")"
[ "$(wc -l <"$LOG")" = "$lines" ] || fail "a new-window link was loaded: $(cat "$LOG")"
pixel_near "$DLG" 20 $((PAGE_H / 6)) 170 0 0 || fail "the page changed after the new-window links"
click "$DLG" "$EXIT_X" "$BTN_Y"
wait_launcher_exit 15 "Exit after the new-window links"

if [ -n "${VORN_E2E_ARTIFACTS:-}" ]; then mkdir -p "$VORN_E2E_ARTIFACTS" && cp "$WORK"/launcher-*.png "$VORN_E2E_ARTIFACTS/"; fi
echo "launcher test passed"
