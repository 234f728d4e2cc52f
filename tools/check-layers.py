#!/usr/bin/env python3
"""Checks that every #include under src/ follows the layers of ARCHITECTURE.md.

Each folder may include only itself and the folders listed for it; the libraries SDL, Box2D and
pugixml only from src/platform; nothing under src/ from tests/. Prints one line per breach and
exits 1 if there is any."""
import pathlib
import re
import sys

GAME_BASE = ["data", "audio", "platform"]
ALLOWED = {
    "app": ["bot", "game", "input", "ads", "scenes", "ui", "core"] + GAME_BASE,
    "bot": ["game", "input", "ads", "scenes", "ui", "core"] + GAME_BASE,
    "game": ["input", "ads", "scenes", "ui", "core"] + GAME_BASE,
    "input": ["game", "ads", "scenes", "ui", "core"] + GAME_BASE,
    "ads": ["scenes", "ui", "core"] + GAME_BASE,
    "scenes": ["ui", "core"] + GAME_BASE,
    "ui": ["core"] + GAME_BASE,
    "core": GAME_BASE,
    "data": ["platform/core", "platform/xml", "platform/render"],
    "audio": ["platform"],
    "platform/scene": ["platform/core", "platform/render", "platform/audio", "platform/physics",
                       "platform/tween"],
    "platform/render": ["platform/core"],
    "platform/physics": ["platform/core"],
    "platform/audio": ["platform/core"],
    "platform/tween": ["platform/core"],
    "platform/xml": ["platform/core"],
    "platform/ads": ["platform/core"],
    "platform/core": [],
}
ENGINE_ONLY = re.compile(r"#include\s*<(SDL[^>]*|box2d/[^>]*|pugixml[^>]*)>")
LOCAL = re.compile(r'#include\s*"([^"]+)"')


def folder_of(rel: pathlib.PurePosixPath) -> str:
    parts = rel.parts
    return "/".join(parts[:2]) if parts[0] == "platform" and len(parts) > 2 else parts[0]


def main() -> int:
    root = pathlib.Path(__file__).resolve().parent.parent
    src = root / "src"
    breaches = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        rel = pathlib.PurePosixPath(path.relative_to(src).as_posix())
        here = folder_of(rel)
        allowed = ALLOWED.get(here)
        if allowed is None:
            breaches.append(f"src/{rel}: folder '{here}' has no place in the layers")
            continue
        for n, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            if m := ENGINE_ONLY.search(line):
                if not here.startswith("platform"):
                    breaches.append(f"src/{rel}:{n}: <{m.group(1)}> is the engine's to include")
                continue
            m = LOCAL.search(line)
            if not m or "/" not in m.group(1):
                continue
            target = pathlib.PurePosixPath(m.group(1))
            if target.parts[0] == "tests" or not (src / target).exists():
                if (path.parent / target).exists():
                    continue  # a file beside this one
                breaches.append(f"src/{rel}:{n}: \"{target}\" is not a file under src/")
                continue
            there = folder_of(target)
            if there == here:
                continue
            if not any(there == a or there.startswith(a + "/") for a in allowed):
                breaches.append(f"src/{rel}:{n}: {here} may not include {there} (\"{target}\")")
    for b in breaches:
        print(b)
    if breaches:
        print(f"{len(breaches)} include(s) break the layers of ARCHITECTURE.md")
        return 1
    print("layers: every include follows ARCHITECTURE.md")
    return 0


if __name__ == "__main__":
    sys.exit(main())
