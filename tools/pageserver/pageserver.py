#!/usr/bin/env python3
"""The launcher's pages on the loopback address.

Serves the files under --root over plain HTTP on --bind (HOST:PORT, a loopback address), every
.asp and .html file as text/html. Used by the play command, which keeps it running while a
launcher or game started from the demo folder runs (--until-gone), and by the end-to-end tests,
which read the request log (--log), send some files as downloads (--attachment) and also
need a server that takes connections but never answers (--silent).
"""
import argparse
import http.server
import ipaddress
import os
import socket
import sys
import threading
import time

TYPES = {".asp": "text/html", ".html": "text/html", ".htm": "text/html",
         ".css": "text/css", ".png": "image/png", ".svg": "image/svg+xml"}


def loopback(host):
    if host == "localhost":
        return True
    try:
        return ipaddress.ip_address(host).is_loopback
    except ValueError:
        return False


def make_handler(root, log_path, attachments=()):
    lock = threading.Lock()

    class Handler(http.server.BaseHTTPRequestHandler):
        server_version = "pageserver"
        sys_version = ""

        def log_request(self, code="-", size="-"):
            if not log_path:
                return
            agent = self.headers.get("User-Agent", "")
            with lock, open(log_path, "a", encoding="utf-8") as log:
                log.write(f"{self.command} {self.path} {code} {agent}\n")

        def log_message(self, format, *args):  # noqa: A002 - the base class's name
            pass

        def do_GET(self):
            path = self.path.split("?", 1)[0].split("#", 1)[0]
            parts = [p for p in path.split("/") if p]
            if any(p in (".", "..") or "\\" in p or "\0" in p for p in parts):
                self.send_error(404)
                return
            full = os.path.join(root, *parts)
            if os.path.isdir(full):
                full = os.path.join(full, "index.html")
            if not os.path.isfile(full):
                self.send_error(404)
                return
            with open(full, "rb") as f:
                body = f.read()
            kind = TYPES.get(os.path.splitext(full)[1].lower(), "application/octet-stream")
            self.send_response(200)
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Cache-Control", "no-store")
            if path in attachments:
                name = os.path.basename(full)
                self.send_header("Content-Disposition", f'attachment; filename="{name}"')
            self.end_headers()
            self.wfile.write(body)

    return Handler


def demo_programs_running(folder):
    """True while a launcher or vorn whose program file lies in folder runs."""
    wanted = {os.path.join(folder, "launcher"), os.path.join(folder, "vorn")}
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            if os.readlink(f"/proc/{pid}/exe") in wanted:
                return True
        except OSError:
            continue
    return False


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", required=True, help="folder served as /")
    parser.add_argument("--bind", required=True, help="HOST:PORT on the loopback address")
    parser.add_argument("--log", help="append one line per request to this file")
    parser.add_argument("--ready", help="write this file once listening")
    parser.add_argument("--attachment", action="append", default=[], metavar="PATH",
                        help="send the file at this URL path as a download (repeatable)")
    parser.add_argument("--silent", action="store_true",
                        help="take connections but never answer them")
    parser.add_argument("--until-gone", metavar="FOLDER",
                        help="stop once no launcher or vorn from FOLDER runs")
    args = parser.parse_args()

    host, _, port = args.bind.rpartition(":")
    host = host.strip("[]")
    if not loopback(host) or not port.isdigit():
        print(f"pageserver: {args.bind} is not a loopback HOST:PORT", file=sys.stderr)
        return 2
    family = socket.AF_INET6 if ":" in host else socket.AF_INET

    if args.silent:
        sock = socket.socket(family, socket.SOCK_STREAM)
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        try:
            sock.bind((host, int(port)))
        except OSError as e:
            print(f"pageserver: cannot listen on {args.bind}: {e}", file=sys.stderr)
            return 3
        # Connections wait in the backlog; none is ever accepted or answered.
        sock.listen(64)
        server = None
    else:
        class Server(http.server.ThreadingHTTPServer):
            address_family = family
            allow_reuse_address = True
            daemon_threads = True

        try:
            handler = make_handler(os.path.abspath(args.root), args.log, frozenset(args.attachment))
            server = Server((host, int(port)), handler)
        except OSError as e:
            print(f"pageserver: cannot listen on {args.bind}: {e}", file=sys.stderr)
            return 3
        threading.Thread(target=server.serve_forever, daemon=True).start()

    if args.ready:
        with open(args.ready, "w", encoding="utf-8") as f:
            f.write(f"{os.getpid()}\n")

    try:
        if args.until_gone:
            folder = os.path.realpath(args.until_gone)
            # Give the first program time to start, then stop after two looks find none.
            deadline = time.monotonic() + 30
            while not demo_programs_running(folder) and time.monotonic() < deadline:
                time.sleep(0.5)
            misses = 0
            while misses < 2:
                time.sleep(0.5)
                misses = 0 if demo_programs_running(folder) else misses + 1
        else:
            while True:
                time.sleep(3600)
    except KeyboardInterrupt:
        pass
    if server:
        server.shutdown()
    return 0


if __name__ == "__main__":
    sys.exit(main())
