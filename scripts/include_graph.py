#!/usr/bin/env python3
"""The include graph of the source tree: per folder, which other folders' headers its files
include (#include lines only), with the number of such lines.

    python3 scripts/include_graph.py            the graph
    python3 scripts/include_graph.py --files    the graph, each arrow with the lines behind it
    python3 scripts/include_graph.py --check    also fails (exit 1) when a layer below game/
                                                (engine, world, ui, script) includes a header
                                                of game/, naming each such line

Headers are found by their file name, as the build's include paths find them ("Game.h"), and
"plat/..." names the platform layer. A folder is a top-level directory of the repository;
platform/ and tools/ count as one folder each.
"""
import os
import re
import subprocess
import sys
from collections import defaultdict

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCES = (".h", ".hpp", ".c", ".cc", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
BELOW_GAME = ("engine", "world", "ui", "script")


def tracked_files():
    out = subprocess.run(["git", "-C", ROOT, "ls-files"], check=True, capture_output=True, text=True).stdout
    return [f for f in out.splitlines() if f.endswith(SOURCES)]


def folder_of(path):
    return path.split("/", 1)[0] if "/" in path else "."


def main():
    files = tracked_files()
    owner = {}  # header file name -> folder
    for f in files:
        if f.endswith((".h", ".hpp")):
            owner.setdefault(os.path.basename(f), folder_of(f))
    edges = defaultdict(list)  # (from, to) -> ["file:line: header"]
    for f in files:
        src = folder_of(f)
        with open(os.path.join(ROOT, f), encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                name = m.group(1)
                dst = "platform" if name.startswith("plat/") else owner.get(os.path.basename(name))
                if dst and dst != src:
                    edges[(src, dst)].append(f"{f}:{number}: {name}")

    show_files = "--files" in sys.argv
    for src in sorted({s for s, _ in edges}):
        arrows = sorted((d, len(v)) for (s, d), v in edges.items() if s == src)
        print(f"{src} -> " + " ".join(f"{d}({n})" for d, n in arrows))
        if show_files:
            for d, _ in arrows:
                for where in edges[(src, d)]:
                    print(f"    {where}")

    if "--check" in sys.argv:
        faults = [w for layer in BELOW_GAME for w in edges.get((layer, "game"), [])]
        for where in faults:
            print(f"game header included below game/: {where}", file=sys.stderr)
        return 1 if faults else 0
    return 0


if __name__ == "__main__":
    sys.exit(main())
