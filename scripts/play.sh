#!/usr/bin/env bash
# Installs what is missing, builds the game, the launcher and the demo data, and starts the
# launcher in build/demo. When the build's web host is a loopback address, the demo's pages
# (build/demo/www) are served there for as long as a launcher or game from build/demo runs;
# the command returns once they have all ended.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh build
root=$PWD
host=$(sed -n 's/^VORN_WEB_HOST:[A-Z]*=//p' build/CMakeCache.txt)
host=${host:-127.0.0.1:8719}

server=""
case "$host" in
  127.*:*|localhost:*|"[::1]":*)
    ready=$(mktemp -u)
    python3 tools/pageserver/pageserver.py --root build/demo/www --bind "$host" --ready "$ready" \
      --until-gone "$root/build/demo" &
    server=$!
    for _ in $(seq 100); do
      if [ -e "$ready" ] || ! kill -0 "$server" 2>/dev/null; then break; fi
      sleep 0.05
    done
    rm -f "$ready"
    ;;
esac

cd build/demo
./launcher
if [ -n "$server" ]; then wait "$server" || true; fi
