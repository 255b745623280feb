#!/usr/bin/env python3
"""The demo played end to end in the real vorn under Xvfb, as a player would, without cheat keys.

    playthrough.py <vorn> <xwin> <jpegcheck> <source dir> [<step list>]

The game runs in a private copy of its folder (own saves and screenshot folders). Input goes
only through the X server (xdotool); the driver reads the game's status line (VORN_E2E_STATUS)
to aim at roaming roles and to wait on conditions, and the trace (VORN_TRACE) for what the
screen shows. Every step waits with a timeout, keeps a window screenshot under
VORN_E2E_ARTIFACTS (a PNG per step), and names itself when it fails.

The story is the list in tests/e2e/story.steps, which the headless twin plays too: the main
menu, a new game, the arrival, an F11 shot of the attribute page checked by jpegcheck, the
elder's question answered Yes, Tobin's shop, Orin's road watch, Whisperwood, Strike chosen by its
key, a save into slot 1 and its load, five wolves and the level-up, a pick-up, the elder's
reward, more potions, a save before the bridge, Harrow's fall and the Steel Blade, the rune
stone, the road home, the result screen's JPEG, the credits and the exit (code 1, the launcher
started with "time=end"). When the hero falls, the driver loads the slot saved last from the
main menu, as a player would, and plays on from the step after that save.
"""
import collections
import os
import shutil
import shlex
import signal
import struct
import subprocess
import sys
import tempfile
import time

VORN, XWIN, JPEGCHECK, SOURCE = sys.argv[1:5]
# Another step list (some steps of the story, while working on them) may follow.
STEPS = sys.argv[5] if len(sys.argv) > 5 else os.path.join(SOURCE, "tests", "e2e", "story.steps")
ARTIFACTS = os.environ.get("VORN_E2E_ARTIFACTS", "")
DEMO = os.path.dirname(os.path.abspath(VORN))

# Frame states of the game (game/Game.h).
GS_FADE, GS_MAIN_MENU, GS_PLAY, GS_TALK, GS_GAME_MENU, GS_SAVE, GS_LOAD = 1, 2, 3, 4, 5, 6, 7
GS_CREDITS, GS_INFO_PAGE, GS_PACKS, GS_DEAD, GS_ENDING = 8, 9, 10, 12, 13

RED_POTION, STEEL_BLADE = 1, 5


class StepFailed(Exception):
    pass


class HeroDied(StepFailed):
    pass


def ini_point(name, section):
    """x and y of a section of a panel description in content/main."""
    x = y = None
    inside = False
    for line in open(os.path.join(SOURCE, "content", "main", name), encoding="utf-8"):
        line = line.strip()
        if line.startswith("["):
            inside = line == "[%s]" % section
        elif inside and line.startswith("x="):
            x = int(line[2:])
        elif inside and line.startswith("y="):
            y = int(line[2:])
    return x, y


class MapCells:
    """Walk flags, scripts and portals of a map file (header 92 bytes, then N x N cells of 32)."""

    def __init__(self, path):
        data = open(path, "rb").read()
        self.n = struct.unpack_from("<i", data, 56)[0]
        self.walk = {}
        for x in range(self.n):
            for y in range(self.n):
                off = 92 + 32 * (self.n * x + y)
                walk = struct.unpack_from("<i", data, off + 24)[0]
                self.walk[(x, y)] = walk != 0

    def free(self, c):
        return self.walk.get(c, False)

    def path(self, start, goal, blocked=()):
        """Shortest 8-way path of free cells (no corner cut past a blocked cell)."""
        blocked = set(blocked) - {goal}
        prev = {start: None}
        queue = collections.deque([start])
        while queue:
            c = queue.popleft()
            if c == goal:
                out = []
                while c is not None:
                    out.append(c)
                    c = prev[c]
                return out[::-1]
            for dx in (-1, 0, 1):
                for dy in (-1, 0, 1):
                    if not dx and not dy:
                        continue
                    d = (c[0] + dx, c[1] + dy)
                    # The goal itself may be taken (a role stands there): the walk ends beside it.
                    if d in prev or (d != goal and (not self.free(d) or d in blocked)):
                        continue
                    if dx and dy and not (self.free((c[0] + dx, c[1])) and self.free((c[0], c[1] + dy))):
                        continue
                    prev[d] = c
                    queue.append(d)
        return None


def cell_point(cell):
    """The centre of a cell's box on the map layers."""
    x, y = cell
    return 1568 + 32 * (x - y), 16 * (x + y) + 16


class Status:
    def __init__(self, line):
        self.raw = line
        self.f = {}
        for part in line.rstrip("\n").split("|"):
            k, _, v = part.partition("=")
            self.f[k] = v

    def int(self, key):
        return int(self.f.get(key, "-1") or -1)

    def pair(self, key, sep=","):
        a, b = self.f.get(key, "0%s0" % sep).split(sep)
        return int(a), int(b)

    @property
    def state(self):
        return self.int("state")

    @property
    def map(self):
        return self.f.get("map", "")

    @property
    def cell(self):
        return self.pair("cell")

    @property
    def money(self):
        return self.int("money")

    @property
    def level(self):
        return self.int("level")

    def hp(self):
        return self.pair("hp", "/")

    def bag(self):
        out = []
        for e in self.f.get("bag", "").split(";"):
            if e:
                i, n = e.split("x")
                out.append((int(i), int(n)))
        return out

    def count(self, item):
        return sum(n for i, n in self.bag() if i == item)

    def npcs(self):
        out = []
        for e in self.f.get("npcs", "").split(";"):
            if not e:
                continue
            num, name, state, cell, screen, hp = e.split(":")
            cx, cy = cell.split(",")
            sx, sy = screen.split(",")
            out.append(dict(num=int(num), name=name, state=state, cell=(int(cx), int(cy)),
                            screen=(int(sx), int(sy)), hp=int(hp)))
        return out

    def npc(self, name):
        for n in self.npcs():
            if n["name"] == name:
                return n
        return None

    def items(self):
        out = []
        for e in self.f.get("items", "").split(";"):
            if e:
                i, p = e.split(":")
                x, y = p.split(",")
                out.append((int(i), (int(x), int(y))))
        return out

    def missions(self):
        out = {}
        for e in self.f.get("missions", "").split(";"):
            if e:
                name, done, have = e.rsplit(":", 2)
                out[name] = (int(done), int(have))
        return out

    def vip(self, key):
        for e in self.f.get("vip", "").split(";"):
            k, _, v = e.rpartition(":")
            if k == key:
                return int(v)
        return 0


class Game:
    def __init__(self):
        self.work = tempfile.mkdtemp(prefix="vorn-playthrough-")
        self.dir = os.path.join(self.work, "demo")
        self.status_path = os.path.join(self.work, "status.txt")
        self.trace_path = os.path.join(self.work, "vorn.err")
        self.xvfb = None
        self.proc = None
        self.win = None
        self.step_no = 0
        self.step_name = ""
        self.maps = {}
        self.escapes = 0
        self.times = []
        self.t0 = time.time()

    # ---- set-up ---------------------------------------------------------------------------

    def start_xvfb(self):
        # -noreset: a server that resets as its last client leaves can take the game's window
        # with it (see lib.sh).
        r, w = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                                      "-noreset"],
                                     pass_fds=(w,), stderr=subprocess.DEVNULL)
        os.close(w)
        display = b""
        end = time.time() + 20
        while not display.endswith(b"\n") and time.time() < end:
            chunk = os.read(r, 16)
            if not chunk:
                break
            display += chunk
        os.close(r)
        if not display.strip():
            raise StepFailed("Xvfb did not start")
        os.environ["DISPLAY"] = ":" + display.decode().strip()

    def copy_demo(self):
        # A copy of the built game, real folders and files; empty saves and screenshot folders;
        # a launcher stand-in that records how it was started.
        def ignore(folder, names):
            if os.path.abspath(folder) == DEMO:
                return [n for n in names if n in ("www", "GameEngine.log", "exceptionLog.log", "launcher")]
            if os.path.basename(folder) in ("saves", "screenshot"):
                return names
            return []
        shutil.copytree(DEMO, self.dir, symlinks=False, ignore=ignore)
        shutil.copy2(VORN, os.path.join(self.dir, "vorn"))
        launcher = os.path.join(self.dir, "launcher")
        with open(launcher, "w") as f:
            f.write('#!/bin/sh\nprintf \'[%s]\\n\' "$*" >> "$(dirname "$0")/launcher.calls"\n')
        os.chmod(launcher, 0o755)
        for m in ("main.map", "whisperwood.map", "watchtower.map"):
            self.maps[m] = MapCells(os.path.join(self.dir, "map", m))

    def start_game(self):
        env = dict(os.environ, VORN_E2E_STATUS=self.status_path, VORN_TRACE="1", SDL_AUDIODRIVER="dummy")
        self.err = open(self.trace_path, "wb")
        self.proc = subprocess.Popen(["./vorn", "from=tavikrun;action=play"], cwd=self.dir, env=env,
                                     stdout=self.err, stderr=self.err)
        # The window of this game's own process, not any window of that title.
        end = time.time() + 30
        while time.time() < end:
            out = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(self.proc.pid), "--name",
                                  "^Kestrune$"], capture_output=True, text=True).stdout.split()
            if out:
                self.win = out[0]
                return
            if not self.alive():
                raise StepFailed("vorn ended before its window came (code %s)" % self.proc.returncode)
            time.sleep(0.05)
        raise StepFailed("no game window")

    def held(self):
        """What the X server still holds down, one "key NAME (code)" or "button N" a line."""
        r = subprocess.run([XWIN, "held"], capture_output=True, text=True)
        return r.stdout.strip() if r.returncode != 0 else ""

    def release_held(self):
        """Lets go of every key and button the server holds down; what was held, or ""."""
        held = self.held()
        for line in held.splitlines():
            what, name = (line.split() + ["", ""])[:2]
            if what in ("key", "button"):
                subprocess.run(["xdotool", "keyup" if what == "key" else "mouseup", name], capture_output=True)
        return held

    def stop(self):
        # The display as it was found: nothing held, the game and its window gone, then the
        # server itself.
        if self.xvfb and self.xvfb.poll() is None:
            self.release_held()
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        if self.xvfb:
            self.xvfb.kill()
            self.xvfb.wait()
        shutil.rmtree(self.work, ignore_errors=True)

    # ---- what the game shows --------------------------------------------------------------

    def status(self):
        try:
            with open(self.status_path, "rb") as f:
                return Status(f.read().decode("gbk", "replace"))
        except FileNotFoundError:
            return Status("")

    def alive(self):
        return self.proc.poll() is None

    def wait(self, what, cond, timeout=20.0, poll=0.05):
        end = time.time() + timeout
        while time.time() < end:
            if not self.alive():
                raise StepFailed("vorn ended while waiting for %s (code %s)" % (what, self.proc.returncode))
            s = self.status()
            if s.raw and cond(s):
                return s
            if s.state == GS_DEAD:
                raise HeroDied("the hero died while waiting for %s" % what)
            time.sleep(poll)
        raise StepFailed("timed out waiting for %s; status: %s" % (what, self.status().raw.strip()[:600]))

    def trace(self):
        self.err.flush()
        with open(self.trace_path, "rb") as f:
            return f.read().decode("latin-1")

    def shot(self, path):
        subprocess.run([XWIN, "shot", self.win, path], check=True)

    def pixel(self, x, y):
        out = subprocess.run([XWIN, "pixel", self.win, str(x), str(y)], capture_output=True, text=True).stdout
        return tuple(int(v) for v in out.split()) if out.strip() else None

    def settle(self, timeout=5.0):
        """Waits until three probe pixels have stood still for a few polls."""
        last, steady = None, 0
        end = time.time() + timeout
        while time.time() < end:
            now = (self.pixel(30, 30), self.pixel(320, 200), self.pixel(600, 300))
            steady = steady + 1 if now == last else 0
            if steady >= 4:
                return
            last = now
            time.sleep(0.08)

    # ---- input through the X server -------------------------------------------------------

    def xdo(self, *args):
        subprocess.run(["xdotool"] + [str(a) for a in args], check=True)

    def move(self, x, y):
        self.xdo("mousemove", "--window", self.win, int(x), int(y))

    def click(self, x, y, button=1):
        self.move(x, y)
        time.sleep(0.08)
        self.xdo("click", button)
        time.sleep(0.15)

    def press(self, x, y, button=1, hold=0.25):
        """A click as a hand makes it, the button down for a moment: the play frame reads the
        buttons' state once a frame, and a click between two frames would pass unseen."""
        self.move(x, y)
        time.sleep(0.08)
        self.xdo("mousedown", button)
        try:
            time.sleep(hold)
        finally:
            self.xdo("mouseup", button)
        time.sleep(0.1)

    def key(self, name):
        # To the focus, given to the window first: keys sent to a window by its id lose their
        # releases when the window closes on the press, and the server keeps them held.
        self.xdo("windowfocus", "--sync", self.win)
        self.xdo("key", name)
        time.sleep(0.15)

    # ---- steps ----------------------------------------------------------------------------

    def step(self, name):
        game = self

        class Step:
            def __enter__(self):
                game.step_no += 1
                game.step_name = name
                self.t = time.time()
                print("step %02d: %s" % (game.step_no, name), flush=True)

            def __exit__(self, kind, value, tb):
                label = "%02d_%s" % (game.step_no, name.replace(" ", "_").replace("'", ""))
                if kind is None:
                    game.keep(label + ".png")
                    game.times.append((name, time.time() - self.t))
                    return False
                if isinstance(value, HeroDied):
                    print("step %02d (%s): %s" % (game.step_no, name, value), flush=True)
                    return False
                game.keep(label + "_FAILED.png")
                print("FAIL: step %02d (%s): %s" % (game.step_no, name, value), file=sys.stderr, flush=True)
                return False
        return Step()

    def keep(self, name):
        if not ARTIFACTS or not self.win or not self.alive():
            return
        os.makedirs(ARTIFACTS, exist_ok=True)
        try:
            self.shot(os.path.join(ARTIFACTS, name))
        except Exception:
            pass

    def screenshots(self):
        # The game writes a shot under a temporary name (the file's name, ".tmp" and its process
        # number) and renames it once it is whole: only whole shots count.
        return {n for n in os.listdir(os.path.join(self.dir, "screenshot")) if ".tmp" not in n}

    def check_jpeg(self, before, window_png, label):
        """The one new file of the screenshot folder, decoded independently and compared with
        the window's picture of the same screen."""
        end = time.time() + 10
        new = set()
        while time.time() < end:
            new = self.screenshots() - before
            if new:
                break
            time.sleep(0.1)
        if len(new) != 1:
            raise StepFailed("%d new files in screenshot/ for %s: %s" % (len(new), label, sorted(new)))
        path = os.path.join(self.dir, "screenshot", new.pop())
        time.sleep(0.3)  # written whole before it is read
        out = subprocess.run([JPEGCHECK, "--565", path, window_png], capture_output=True, text=True)
        if out.returncode != 0:
            raise StepFailed("jpegcheck %s: %s" % (label, out.stderr.strip()))
        fields = dict(kv.split("=") for kv in out.stdout.split())
        print("  %s: %s" % (label, out.stdout.strip()))
        if ARTIFACTS:
            shutil.copy(path, os.path.join(ARTIFACTS, label + ".jpg"))
        want = {"width": "640", "height": "480", "baseline": "1", "sampling": "2x2"}
        for k, v in want.items():
            if fields.get(k) != v:
                raise StepFailed("%s: %s=%s, want %s" % (label, k, fields.get(k), v))
        # The game encodes at quality 75 with 2x2 chroma: on the demo's textured pictures that
        # loses about 4 to 9 per channel on average. A wrong channel order, a shifted or
        # another picture lies far beyond the bound.
        mad = [float(v) for v in fields["mad"].split(",")]
        if max(mad) > 12:
            raise StepFailed("%s differs from the window by %s per channel" % (label, mad))

    # ---- play -----------------------------------------------------------------------------

    def close_talks(self, count=None, timeout=10.0, grace=0.6):
        """Clicks away talk boxes: `count` of them, or without a count as long as one comes
        within `grace` seconds of play going on."""
        closed = 0
        end = time.time() + timeout
        quiet_since = time.time()
        while time.time() < end and (count is None or closed < count):
            s = self.status()
            if s.state == GS_TALK:
                self.click(20, 300)
                closed += 1
                self.wait("the talk box to close", lambda t: t.state != GS_TALK or t.int("frame") > s.int("frame") + 3,
                          5)
                time.sleep(0.2)
                quiet_since = time.time()
                continue
            if count is None and time.time() - quiet_since > grace:
                return closed
            time.sleep(0.05)
        if count is not None and closed < count:
            raise StepFailed("only %d of %d talk boxes came" % (closed, count))
        return closed

    def answer(self, yes):
        """Answers the question showing now."""
        self.wait("a question", lambda s: s.state == GS_TALK, 10)
        time.sleep(0.3)
        self.click(194 if yes else 401, 281)
        time.sleep(0.3)
        if not self.alive():
            raise StepFailed("vorn ended at the answer (code %s)" % self.proc.returncode)

    def screen_of(self, s, layer_point):
        cx, cy = s.pair("camera")
        return layer_point[0] - cx, layer_point[1] - cy

    def walk_to(self, goal, timeout=60.0, near=False, avoid=None):
        """Holds the right button toward the cells of a path to the goal cell, re-aiming as the
        camera moves, until the status shows the hero on it (or next to it when `near`)."""
        s = self.wait("play before walking", lambda s: s.state == GS_PLAY, 20)
        mapname = s.map
        cells = self.maps[mapname]
        end = time.time() + timeout
        stuck_since, last_cell = time.time(), None
        path = None
        # Cells found blocked (the game tests a step point that the cell map cannot show);
        # a caller that walks again passes the same list.
        avoid = [] if avoid is None else avoid
        careful_until = 0.0
        held = False
        try:
            while time.time() < end:
                s = self.status()
                if not self.alive():
                    raise StepFailed("vorn ended while walking")
                if s.state == GS_DEAD:
                    raise HeroDied("the hero died on the way to %s" % (goal,))
                if s.map != mapname or (s.state != GS_PLAY and s.state != GS_FADE):
                    return s
                if s.state == GS_FADE:
                    # A map change by a cell's script or a portal begins with the fade, or
                    # a fade-in still ends: a walk that has begun ends at a change.
                    if held:
                        return s
                    time.sleep(0.05)
                    continue
                here = s.cell
                if here == goal or (near and max(abs(here[0] - goal[0]), abs(here[1] - goal[1])) <= 1):
                    return s
                if s.int("target") >= 0 and s.f.get("pstate") != "fight":
                    # Still after a foe that a left press chose: the walk would not be followed.
                    if held:
                        self.xdo("mouseup", 3)
                        held = False
                    self.drop_attack(s)
                    continue
                hp, limit = s.hp()
                if limit and hp < limit * 0.5 and s.count(RED_POTION):
                    # Bitten on the way: a potion first (the quick slot's right press).
                    if held:
                        self.xdo("mouseup", 3)
                        held = False
                    self.drink_if_low(s, 0.5)
                    continue
                if s.f.get("poll") == "0" and time.time() - stuck_since > 0.5:
                    # The game waits for a left-button release (after a kill, a pick-up, a
                    # closed panel) before it follows the held button again.
                    if held:
                        self.xdo("mouseup", 3)
                        held = False
                    self.wake_mouse()
                    stuck_since = time.time()
                    continue
                if not cells.free(here) and time.time() - stuck_since > 0.8:
                    # The feet ended on a blocked cell's edge (a fight's last steps): the game
                    # lets the hero step only where the point a few pixels ahead is free, so
                    # short aims around him until one takes him off it.
                    px, py = s.pair("pos")
                    # Each try turns on from the last one, across walks too.
                    k = self.escapes % 8
                    self.escapes += 1
                    if k == 0:
                        print("    stepping off the blocked cell %s" % (here,), flush=True)
                    dx, dy = ((40, 0), (40, 20), (0, 24), (-40, 20), (-40, 0), (-40, -20), (0, -24), (40, -20))[k]
                    self.move(max(4, min(636, px + dx)), max(4, min(396, py + dy)))
                    if not held:
                        self.xdo("mousedown", 3)
                        held = True
                    time.sleep(0.6)
                    continue
                if path is None or here not in path:
                    # A berth around the NPCs first: a figure covers more than its own cell,
                    # and the game holds the hero at a figure's drawn pixels.
                    standing = [n["cell"] for n in s.npcs()]
                    berth = [(x + dx, y + dy) for x, y in standing for dx in (-1, 0, 1) for dy in (-1, 0, 1)]
                    path = (cells.path(here, goal, berth + avoid) or cells.path(here, goal, standing + avoid)
                            or cells.path(here, goal))
                    if not path:
                        raise StepFailed("no path from %s to %s on %s" % (here, goal, mapname))
                i = path.index(here)
                # The hero's frame centre goes to the cursor; its feet stand 32 pixels lower.
                # The cursor on a figure would make the hero stand: a nearer aim then.
                boxes = [n["screen"] for n in s.npcs()]
                px, py = s.pair("pos")
                # As far ahead as the path runs straight (up to five cells), else two cells.
                # Held up a moment ago: the next cell's centre only, which brings the hero
                # back onto the middle of the way.
                ahead = 1
                while (time.time() > careful_until and i + ahead + 1 < len(path) and ahead < 5 and
                       path[i + ahead + 1][0] - path[i + ahead][0] == path[i + 1][0] - path[i][0] and
                       path[i + ahead + 1][1] - path[i + ahead][1] == path[i + 1][1] - path[i][1]):
                    ahead += 1
                aims = ((max(ahead, 2), 1.0), (2, 1.0), (1, 1.0), (1, 0.5), (1, 0.25))
                if time.time() < careful_until:
                    aims = ((1, 1.0), (1, 0.5), (1, 0.25))
                for k, frac in aims:
                    lx, ly = cell_point(path[min(i + k, len(path) - 1)])
                    tx, ty = self.screen_of(s, (lx, ly - 32))
                    x, y = px + (tx - px) * frac, py + (ty - py) * frac
                    if not any(abs(x - bx) < 36 and abs(y - by) < 52 for bx, by in boxes):
                        break
                x = max(4, min(636, x))
                y = max(4, min(396, y))
                self.move(x, y)
                if not held:
                    self.xdo("mousedown", 3)
                    held = True
                if here != last_cell:
                    last_cell, stuck_since = here, time.time()
                elif time.time() - stuck_since > 0.8 and careful_until < stuck_since:
                    careful_until = time.time() + 1.5
                elif time.time() - stuck_since > 2.5:
                    print("    held up at %s on the way to %s" % (here, goal), flush=True)
                    # Blocked by someone walking by: plan again around where they stand now,
                    # and around the cell that could not be entered.
                    if i + 1 < len(path):
                        avoid.append(path[i + 1])
                    path = None
                    stuck_since = time.time()
                time.sleep(0.06)
        finally:
            if held:
                self.xdo("mouseup", 3)
        raise StepFailed("did not reach cell %s on %s (at %s)" % (goal, mapname, self.status().cell))

    def talk_to(self, name, timeout=15.0):
        """Right presses on the NPC's figure, on points that no lower figure covers, until its
        talk or its script has begun; while someone walking by covers it, a moment's wait."""
        offsets = [(0, 6), (0, -8), (0, 20), (0, -20), (-6, -14), (6, -14), (-10, 10), (10, 10),
                   (0, 30), (-12, 24), (12, 24), (-14, 0), (14, 0)]
        end = time.time() + timeout
        k = 0
        tried = []
        while time.time() < end:
            s = self.status()
            n = s.npc(name)
            if not n:
                raise StepFailed("%s is not on the map" % name)
            x, y = n["screen"]
            # Where figures overlap the press goes to the lowest one on the screen (the earlier
            # one of equal height): only those can take it from this one.
            others = [o["screen"] for o in s.npcs() if o["num"] != n["num"] and o["screen"][1] >= y]
            clear = False
            for _ in range(len(offsets)):
                dx, dy = offsets[k % len(offsets)]
                k += 1
                if not any(abs(x + dx - ox) < 34 and abs(y + dy - oy) < 50 for ox, oy in others):
                    clear = True
                    break
            if not clear or not (0 <= x + dx < 640 and 0 <= y + dy < 390):
                time.sleep(0.3)
                continue
            tried.append((x + dx, y + dy))
            frame = s.int("frame")
            self.click(x + dx, y + dy, 3)
            try:
                t = self.wait("%s's answer" % name, lambda t: t.state != GS_PLAY or
                              (t.int("talknpc") == n["num"] and t.int("frame") > frame + 2), 1.0)
            except HeroDied:
                raise
            except StepFailed:
                continue
            if t.int("talknpc") == n["num"]:
                return n["num"]
            # Someone walking by took the press: their talk is closed, and the press again.
            print("    %s answered instead of %s" % (t.int("talknpc"), name), flush=True)
            self.close_talks()
        raise StepFailed("%s did not answer the right presses at %s; status: %s" % (
            name, tried[-8:], self.status().raw.strip()[:600]))

    def wake_mouse(self, timeout=8.0):
        """While an NPC dies the game stops following held buttons until the next left-button
        release: waits for the dying to end, then clicks once on the hero, as a player clicks
        again after a kill."""
        self.wait("the dying to end", lambda t: not any(n["state"] == "die" for n in t.npcs()), timeout)
        s = self.status()
        if s.f.get("poll") != "0":
            return True
        return self.click_ground(s)

    def click_ground(self, s):
        """A left click on the hero's own figure where no NPC or item covers it, else on the
        ground a few steps away: the hero runs there (or stays) and strikes nobody."""
        px, py = s.pair("pos")
        # A point of the hero's figure that no NPC covers: a click on an NPC would talk to it
        # or strike it.
        # With the hero covered, a point of the ground away from everyone (the hero walks a
        # few steps there).
        others = [n["screen"] for n in s.npcs()]
        items = [p for _, p in s.items()]
        points = [(px + dx, py + dy) for dx, dy in ((0, 10), (0, 24), (-10, 0), (10, 0), (0, -20), (-8, 20), (8, 20))]
        points += [(px + dx, py + dy) for dx, dy in ((60, 0), (-60, 0), (0, 50), (0, -50), (60, 40), (-60, 40))]
        for x, y in points:
            if not (2 <= x < 638 and 2 <= y < 390):
                continue
            if any(abs(x - ox) < 40 and abs(y - oy) < 56 for ox, oy in others):
                continue
            if any(abs(x - ix) < 24 and abs(y - iy) < 24 for ix, iy in items):
                continue
            self.press(x, y)
            return True
        return False

    def drop_attack(self, s):
        """A foe chosen by a left press is chased until the blow, whatever the right button
        asks, and a tree between them holds the hero for good: a left click on the ground calls
        the chase off, as a player does."""
        if s.int("target") < 0 or s.f.get("pstate") == "fight":
            return s
        for _ in range(3):
            if not self.click_ground(s):
                break
            try:
                return self.wait("the chase called off", lambda t: t.int("target") < 0 or t.state != GS_PLAY, 1.5)
            except HeroDied:
                raise
            except StepFailed:
                s = self.status()
        raise StepFailed("the hero keeps chasing NPC %d" % s.int("target"))

    def drink_if_low(self, s, share=0.55):
        """A Red Potion from its quick slot (a right press on it) when HP is low."""
        hp, limit = s.hp()
        if not limit or hp >= limit * share or not s.count(RED_POTION):
            return False
        slot = [i for i, (item, _) in enumerate(s.bag()) if item == RED_POTION][0]
        self.click(212 + 35 * slot, 446, 3)
        self.wait("the potion drunk", lambda t: t.hp()[0] != hp or t.state != GS_PLAY, 3)
        return True

    def fight(self, name, timeout=60.0):
        """Holds the left button on the nearest living NPC of that name until it has fallen;
        potions are drunk when HP runs low."""
        end = time.time() + timeout
        target = None
        held = False
        last_note = 0
        pressed = 0.0
        chosen = time.time()
        skip = set()
        last_cell, cell_since = None, time.time()
        progress, last_hp = time.time(), None
        blocked = []

        def release():
            nonlocal held
            if held:
                self.xdo("mouseup", 1)
                held = False
        try:
            while time.time() < end:
                s = self.status()
                if not self.alive():
                    raise StepFailed("vorn ended in the fight")
                if s.state == GS_DEAD:
                    raise HeroDied("the hero died fighting %s" % name)
                if s.state != GS_PLAY:
                    release()
                    time.sleep(0.1)
                    continue
                hp, limit = s.hp()
                if limit and hp < limit * 0.6 and s.count(RED_POTION):
                    release()
                    self.drink_if_low(s, 0.6)
                    continue
                living = [n for n in s.npcs() if n["name"] == name and n["hp"] > 0]
                if target is not None and not any(n["num"] == target for n in living):
                    release()
                    self.wake_mouse()
                    return self.status()
                if target is None:
                    # The nearest that the paths reach (a roaming wolf may stand off the grid);
                    # one that could not be come near in time is left for later.
                    # Ways around the other NPCs: a bridge that someone holds is no way.
                    cells = self.maps[s.map]
                    px, py = s.pair("pos")
                    others = [c["cell"] for c in s.npcs() if c["name"] != name]

                    def reach(c):
                        return cells.path(s.cell, c["cell"], others)
                    choice = [c for c in living if c["num"] not in skip and reach(c)]
                    if not choice:
                        skip.clear()
                        choice = [c for c in living if reach(c)]
                    if not choice:
                        raise StepFailed("no %s within reach" % name)
                    choice.sort(key=lambda n: (n["screen"][0] - px) ** 2 + (n["screen"][1] - py) ** 2)
                    target = choice[0]["num"]
                    chosen = time.time()
                    progress, last_hp = time.time(), None
                n = [n for n in living if n["num"] == target][0]
                cells = self.maps[s.map]
                if not cells.free(s.cell) and n["state"] != "fight" and time.time() - cell_since > 1.5:
                    # On a blocked cell's edge the hero runs at the foe and gets nowhere: off
                    # it first, onto a free neighbour.
                    release()
                    free = [(s.cell[0] + dx, s.cell[1] + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)]
                    free = [c for c in free if cells.free(c)]
                    if free:
                        try:
                            self.walk_to(free[0], timeout=4, avoid=blocked)
                        except HeroDied:
                            raise
                        except StepFailed:
                            pass
                    cell_since = time.time()
                    continue
                if n["hp"] != last_hp:
                    progress, last_hp = time.time(), n["hp"]
                elif time.time() - progress > 20:
                    # Neither comes at the other (a tree between them both): this one is left
                    # for later, and the hero steps a few cells aside.
                    release()
                    skip.add(target)
                    target = None
                    cells = self.maps[s.map]
                    here = s.cell
                    aside = [(here[0] + dx, here[1] + dy) for dx, dy in ((3, 0), (0, 3), (-3, 0), (0, -3), (3, 3), (-3, -3))]
                    aside = [c for c in aside if cells.free(c) and cells.path(here, c)]
                    if aside:
                        try:
                            self.walk_to(aside[len(skip) % len(aside)], timeout=5, near=True)
                        except StepFailed:
                            pass
                    continue
                if time.time() - last_note > 1:
                    last_note = time.time()
                    print("    hero %s %s at %s, %s %d: %d HP %s at %s, potions %d" % (
                        s.f.get("hp"), s.f.get("pstate"), s.cell, name, target, n["hp"], n["state"], n["cell"],
                        s.count(RED_POTION)), flush=True)
                x, y = n["screen"]
                px, py = s.pair("pos")
                if (x - px) ** 2 + (y - py) ** 2 > 200 ** 2:
                    # Far off, behind trees perhaps: walk the paths toward it first.
                    release()
                    if time.time() - chosen > 25:
                        skip.add(target)
                        target = None
                        continue
                    try:
                        self.walk_to(n["cell"], timeout=4, near=True, avoid=blocked)
                    except StepFailed:
                        pass
                    continue
                # Held up by trees on the straight line to it: along the walkable cells
                # instead, as far as next to it.
                if s.cell != last_cell:
                    last_cell, cell_since = s.cell, time.time()
                elif (time.time() - cell_since > 1.5 and n["state"] != "fight" and
                      max(abs(s.cell[0] - n["cell"][0]), abs(s.cell[1] - n["cell"][1])) > 1):
                    release()
                    try:
                        self.walk_to(n["cell"], timeout=3, near=True, avoid=blocked)
                    except StepFailed:
                        pass
                    cell_since = time.time()
                    continue
                self.move(max(2, min(637, x)), max(2, min(390, y + 6)))
                # A pick-up under the held button stops the polling of held buttons until the
                # next release: a standing hero gets a fresh press.
                if held and s.f.get("pstate") == "stand" and time.time() - pressed > 0.5:
                    release()
                if not held:
                    pressed = time.time()
                    self.xdo("mousedown", 1)
                    held = True
                time.sleep(0.05)
        finally:
            release()
        raise StepFailed("%s did not fall in time" % name)

    def buy(self, item, most):
        """In the open shop: its first good (which must be the item) taken onto the cursor and
        put on a quick slot that holds it already or the first empty one, `most` times while
        the money lasts; returns how many were bought."""
        first = (20 + 20 + 16, 56 + 50 + 16)  # the 5x5 grid's first cell in the shop panel
        bought = 0
        while bought < most:
            s = self.status()
            bag = s.bag()
            slots = [i for i, (it, n) in enumerate(bag) if it == item and n < 5]
            slots += [i for i, (it, _) in enumerate(bag) if it == 0]
            if not slots:
                break
            money = s.money
            self.click(*first)
            t = self.wait("a good on the cursor or no money", lambda t: t.int("held") != 0 or t.money == money, 5)
            time.sleep(0.2)
            t = self.status()
            if t.int("held") == 0:
                break  # not enough money: nothing was taken
            if t.int("held") != item:
                raise StepFailed("the shop's first good is %d, not %d" % (t.int("held"), item))
            self.click(212 + 35 * slots[0], 446)
            self.wait("the good paid", lambda t: t.int("held") == 0 and t.money < money, 5)
            bought += 1
        return bought

    def pick_up_in_sight(self, want=None):
        """A ground item in sight picked up (of that id when given); with none in sight and no
        id asked, a bag item is first dropped beside the hero (a left press on the ground)."""
        s = self.status()
        near = [(i, p) for i, p in s.items() if 0 <= p[0] < 640 and 0 <= p[1] < 390 and (want is None or i == want)]
        if not near and want is None:
            slot = [k for k, (item, _) in enumerate(s.bag()) if item != 0][0]
            self.click(212 + 35 * slot, 446)
            self.wait("an item on the cursor", lambda t: t.int("held") != 0, 5)
            self.click(200, 300)
            self.wait("the item on the ground", lambda t: t.items() and t.int("held") == 0, 5)
            near = self.status().items()
        if not near:
            raise StepFailed("no item %s in sight" % want)
        item = near[0][0]
        before = self.status().count(item)
        if self.pick_up(item) != item or self.status().count(item) <= before:
            raise StepFailed("item %d was not picked up" % item)
        self.wake_mouse()
        return item

    def pick_up(self, want=None, timeout=20.0):
        """Left clicks on a ground item (the first, or the first of that id); returns its id
        once it is in the bag."""
        s = self.status()
        items = [(i, p) for i, p in s.items() if want is None or i == want]
        if not items:
            return None
        item = items[0][0]
        before = s.count(item)
        end = time.time() + timeout
        while time.time() < end:
            s = self.status()
            if s.count(item) > before:
                return item
            if s.state == GS_DEAD:
                raise HeroDied("the hero died on the way to item %d" % item)
            if s.state == GS_PLAY and self.drink_if_low(s, 0.5):
                # The wolves still about bite while the hero bends down for it.
                continue
            pts = [p for i, p in s.items() if i == item]
            if pts:
                # The left button held over the item for a few frames: the play frame picks up
                # what lies under a held button.
                x, y = pts[0]
                self.press(max(2, min(637, x)), max(2, min(390, y)))
            time.sleep(0.2)
        raise StepFailed("the item %d was not picked up" % item)


STATES = {"main-menu": GS_MAIN_MENU, "play": GS_PLAY, "talk": GS_TALK, "packs": GS_PACKS,
          "game-menu": GS_GAME_MENU, "save": GS_SAVE, "load": GS_LOAD, "credits": GS_CREDITS,
          "info-page": GS_INFO_PAGE, "ending": GS_ENDING}
MAIN_MENU_BUTTONS = {"start": "startButton", "load": "loadButton", "about": "aboutButton", "exit": "exitButton"}
MENU_BUTTONS = {"save": "saveButton", "load": "loadButton", "exit": "exitButton"}


def read_steps(path):
    """The story list: (step name, [action words]) per line; texts in double quotes."""
    steps = []
    for number, line in enumerate(open(path, encoding="utf-8"), 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        name, sep, rest = line.partition(":")
        if not sep:
            raise SystemExit("%s:%d: a step needs a name and a colon" % (path, number))
        actions = [shlex.split(a) for a in rest.split(";") if a.strip()]
        steps.append((name.strip(), actions))
    return steps


class Story:
    """Carries out the story list's actions on the real game."""

    def __init__(self, g):
        self.g = g
        self.saves = {}  # slot: the status line when it was saved
        self.last_save = None  # (slot, index of the step after the save)
        self.shots = set()  # screenshot files already accounted for
        self.loaded_level = None
        self.step_start = None
        self.index = 0

    def panel_point(self, panel, button):
        if panel == "mainmenu":
            x, y = ini_point("mainmenu.ini", MAIN_MENU_BUTTONS[button])
            return x + 40, y + 12
        if panel == "menu":
            mx, my = ini_point("menu.ini", "panel")
            x, y = ini_point("menu.ini", MENU_BUTTONS[button])
            return mx + x + 60, my + y + 14
        if panel == "tutorial" and button == "close":
            tx, ty = ini_point("tutorialpanel.ini", "panel")
            x, y = ini_point("tutorialpanel.ini", "ExitButton")
            return tx + x + 12, ty + y + 12
        raise StepFailed("no button %s %s" % (panel, button))

    def slot_point(self, slot):
        _, py = ini_point("savepanel.ini", "panel")
        _, by = ini_point("savepanel.ini", "Button%d" % (slot - 1))
        return 320, py + by + 8

    def game_menu(self, button):
        g = self.g
        g.wait("play", lambda s: s.state == GS_PLAY, 10)
        time.sleep(0.3)
        g.key("Escape")
        g.wait("the game menu", lambda s: s.state == GS_GAME_MENU, 5)
        g.settle()
        g.click(*self.panel_point("menu", button))

    def new_shot(self, label, window_png):
        before = set(self.shots)
        g = self.g
        g.check_jpeg(before, window_png, label)
        self.shots = g.screenshots()

    # ---- the actions -----------------------------------------------------------------------

    def do(self, words):
        g = self.g
        verb, args = words[0], words[1:]
        if verb == "wait":
            want = STATES[args[0]]
            timeout = 40 if want == GS_MAIN_MENU else 20
            g.wait(args[0], lambda s: s.state == want, timeout)
            # A map entry's fade may still come: the state has to hold for a few frames.
            end = time.time() + timeout
            while time.time() < end:
                s = g.status()
                time.sleep(0.3)
                t = g.status()
                if s.state == want and t.state == want and t.int("frame") >= s.int("frame") + 3:
                    break
                g.wait(args[0], lambda s: s.state == want, timeout)
            if want in (GS_MAIN_MENU, GS_CREDITS, GS_PACKS, GS_GAME_MENU):
                g.settle()
        elif verb == "wait-map":
            g.wait(args[0], lambda s: s.map == args[0] and s.state in (GS_PLAY, GS_TALK), 30)
        elif verb == "button":
            g.click(*self.panel_point(args[0], args[1]))
            if args[0] == "tutorial":
                g.settle()
        elif verb == "key":
            g.key(args[0])
        elif verb == "talks":
            if args:
                g.wait("a talk box", lambda s: s.state == GS_TALK, 15)
                g.close_talks(int(args[0]))
            else:
                g.close_talks()
        elif verb == "talk":
            g.talk_to(args[0])
        elif verb == "answer":
            g.answer(args[0] == "yes")
        elif verb in ("walk", "walk-by"):
            x, y = (int(v) for v in args[0].split(","))
            if verb == "walk-by":
                here = g.status().cell
                x, y = here[0] + x, here[1] + y
            g.walk_to((x, y), timeout=90, near="near" in args[1:])
        elif verb == "buy":
            item, most = int(args[0]), int(args[1])
            if g.buy(item, most) == 0:
                raise StepFailed("no item %d bought" % item)
        elif verb == "save":
            slot = int(args[0])
            saved = g.status()
            self.game_menu("save")
            g.wait("the save panel", lambda s: s.state == GS_SAVE, 5)
            g.settle()
            path = os.path.join(g.dir, "saves", "%d.sav" % slot)
            stamp = os.path.getmtime(path) if os.path.exists(path) else None
            g.click(*self.slot_point(slot))
            end = time.time() + 10
            while time.time() < end and (not os.path.exists(path) or os.path.getmtime(path) == stamp):
                time.sleep(0.1)
            if not os.path.exists(path) or os.path.getmtime(path) == stamp:
                raise StepFailed("no saves/%d.sav written" % slot)
            g.wait("play after saving", lambda s: s.state == GS_PLAY, 5)
            self.saves[slot] = saved
            self.last_save = (slot, self.index + 1)
        elif verb == "load":
            self.load(int(args[0]), from_menu=False)
        elif verb == "fight":
            name = args[0]
            if len(args) >= 3:
                mission, need = args[1], int(args[2])
                fights = 0
                while g.status().missions().get(mission, (0, 0))[1] < need:
                    fights += 1
                    if fights > 3 * need:
                        raise StepFailed("%s: %s after %d fights" % (mission, g.status().missions().get(mission),
                                                                      fights))
                    g.fight(name, timeout=150)
                    g.close_talks()
                    s = g.wait("play", lambda s: s.state == GS_PLAY, 10)
                    # The drop, as a player takes it: potions for the next fights.
                    try:
                        if any(0 <= p[0] < 640 and 0 <= p[1] < 390 for _, p in s.items()):
                            g.pick_up_in_sight()
                    except StepFailed as e:
                        print("  the drop stays: %s" % e, flush=True)
                    s = g.status()
                    g.drink_if_low(s)
                    print("  %s: %s, level %d, HP %s" % (mission, s.missions().get(mission), s.level, s.f.get("hp")),
                          flush=True)
            else:
                g.fight(name, timeout=150)
        elif verb == "pick-up":
            want = int(args[0]) if args else None
            if want is not None:
                g.wait("item %d on the ground" % want, lambda s: any(i == want for i, _ in s.items()), 10)
            item = g.pick_up_in_sight(want)
            if want is not None and item != want:
                raise StepFailed("item %d was not picked up" % want)
        elif verb == "shot":
            g.move(20, 300)
            g.settle()
            window = os.path.join(g.work, args[0] + ".png")
            g.shot(window)
            g.key("F11")
            self.new_shot(args[0], window)
        elif verb == "result-shot":
            g.move(20, 300)
            g.settle()
            window = os.path.join(g.work, args[0] + ".png")
            g.shot(window)
            self.new_shot(args[0], window)
        elif verb == "click":
            g.click(320, 240)
        elif verb == "expect":
            self.expect(args)
        elif verb == "quit":
            g.click(*self.panel_point("mainmenu", "exit"))
            try:
                code = g.proc.wait(20)
            except subprocess.TimeoutExpired:
                raise StepFailed("vorn did not end after the exit click")
            if code != 1:
                raise StepFailed("exit code %d, want 1" % code)
            calls = os.path.join(g.dir, "launcher.calls")
            end = time.time() + 10
            while not (os.path.exists(calls) and os.path.getsize(calls)) and time.time() < end:
                time.sleep(0.05)
            got = open(calls).read() if os.path.exists(calls) else ""
            if got != "[time=end]\n":
                raise StepFailed("launcher calls: %r" % got)
        else:
            raise StepFailed("unknown action %r" % verb)

    def load(self, slot, from_menu):
        g = self.g
        if from_menu:
            g.click(*self.panel_point("mainmenu", "load"))
        else:
            self.game_menu("load")
        g.wait("the load panel", lambda s: s.state == GS_LOAD, 5)
        g.settle()
        g.click(*self.slot_point(slot))
        g.wait("play after loading", lambda s: s.state == GS_PLAY and s.int("frame") > 0, 30)
        time.sleep(0.5)
        s = g.status()
        saved = self.saves.get(slot)
        if saved:
            for key in ("map", "cell", "bag", "money", "missions", "level"):
                if s.f.get(key) != saved.f.get(key):
                    raise StepFailed("%s after loading: %s, saved: %s" % (key, s.f.get(key), saved.f.get(key)))
        self.loaded_level = s.level

    def expect(self, args):
        s = self.g.status()
        what = args[0]
        if what == "cell":
            want = tuple(int(v) for v in args[1].split(","))
            ok = s.cell == want
        elif what == "skill":
            ok = s.int("skill") == int(args[1])
        elif what == "mission":
            ok = args[1] in s.missions()
        elif what == "mission-done":
            ok = s.missions().get(args[1], (0, 0))[0] == 1
        elif what == "money":
            ok = s.money == self.step_start.money + int(args[1])
        elif what == "level-up":
            ok = self.loaded_level is not None and s.level > self.loaded_level
        elif what == "vip":
            key, _, value = args[1].partition("=")
            ok = s.vip(key) == int(value)
        elif what == "item":
            ok = s.count(int(args[1])) > 0
        else:
            raise StepFailed("unknown expectation %r" % what)
        if not ok:
            raise StepFailed("expected %s; status: %s" % (" ".join(args), s.raw.strip()[:600]))

    def replay_from_save(self):
        """As a player would after a death: the click to the main menu, Load, the slot saved
        last; the story goes on from the step after that save."""
        if not self.last_save:
            raise StepFailed("the hero died before any save")
        g = self.g
        slot, after = self.last_save
        g.keep("%02d_hero_died.png" % g.step_no)
        g.click(320, 240)
        g.wait("the main menu", lambda s: s.state == GS_MAIN_MENU, 15)
        g.settle()
        self.load(slot, from_menu=True)
        return after


def main():
    g = Game()
    ok = False
    steps = read_steps(STEPS)
    story = Story(g)
    deaths = 0
    try:
        with g.step("start"):
            g.start_xvfb()
            g.copy_demo()
            g.start_game()
        while story.index < len(steps):
            name, actions = steps[story.index]
            try:
                with g.step(name):
                    story.step_start = g.status()
                    for words in actions:
                        story.do(words)
            except HeroDied:
                deaths += 1
                if deaths > 3:
                    raise
                with g.step("load after the hero's death"):
                    story.index = story.replay_from_save()
                continue
            story.index += 1
        held = g.release_held()
        if held:
            raise StepFailed("the display still held down at the end: %s" % " ".join(held.split()))
        ok = True

    except StepFailed as e:
        if not ok:
            print("FAIL: after step %02d (%s): %s" % (g.step_no, g.step_name, e), file=sys.stderr)
    except Exception as e:  # a fault of the driver itself still names its step
        g.keep("%02d_%s_FAILED.png" % (g.step_no, g.step_name.replace(" ", "_")))
        print("FAIL: step %02d (%s): %r" % (g.step_no, g.step_name, e), file=sys.stderr)
    finally:
        for name, t in g.times:
            print("  %6.1f s  %s" % (t, name))
        print("total %.1f s" % (time.time() - g.t0))
        if not ok:
            try:
                tail = g.trace().splitlines()[-20:]
                print("--- vorn's trace\n" + "\n".join(tail), file=sys.stderr)
            except Exception:
                pass
        g.stop()
    if ok:
        print("playthrough passed")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
