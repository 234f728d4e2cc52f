#!/usr/bin/env python3
"""Checks that every #include under src/ follows the layers of ARCHITECTURE.md.

Each folder may include only itself and the folders listed for it; the libraries SDL, Box2D and
pugixml only from src/platform; nothing under src/ from tests/. The build links the same layers
(cmake/Modules.cmake) and compiles each module where only its own and its allowed folders are
found, so most breaches also fail to compile; this check holds what the compiler cannot see: the
system's include folders (<box2d/box2d.h> is found from anywhere), paths with ".." or "/" at the
front (which leave the module's tree), includes it cannot read (a macro) and files that are not a
header of a folder (a ".inl"). Every form of the directive counts: spaces after "#", quotes or
angle brackets. Prints one line per breach and exits 1 if there is any.

  --src DIR   check DIR instead of the repository's src/
  --quiet     print nothing when every include follows the layers
  --allowed   print the folders each folder may include, as JSON (for the layer test)"""
import argparse
import json
import pathlib
import re
import sys

# The same layers as the libraries' links in cmake/Modules.cmake (the layer test holds the two
# together): what the scene layer of the engine shows the game, the XML reader (through src/data)
# and the advertisement's interface (to src/ads and the game over it).
ENGINE = ["platform/scene", "platform/render", "platform/audio", "platform/physics", "platform/tween",
          "platform/core"]
GAME_BASE = ["data", "audio"] + ENGINE + ["platform/xml"]
ALLOWED = {
    "app": ["bot", "game", "input", "ads", "scenes", "ui", "core"] + GAME_BASE + ["platform/ads"],
    "bot": ["game", "input", "ads", "scenes", "ui", "core"] + GAME_BASE + ["platform/ads"],
    "game": ["input", "ads", "scenes", "ui", "core"] + GAME_BASE + ["platform/ads"],
    "input": ["game", "ads", "scenes", "ui", "core"] + GAME_BASE + ["platform/ads"],
    "ads": ["scenes", "ui", "core"] + GAME_BASE + ["platform/ads"],
    "scenes": ["ui", "core"] + GAME_BASE,
    "ui": ["core"] + GAME_BASE,
    "core": GAME_BASE,
    "data": ["platform/core", "platform/xml", "platform/render"],
    "audio": ENGINE,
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
# The files the compiler reads from src/; other C and C++ kinds there are breaches of their own.
SOURCES = {".h", ".cpp"}
OTHER_CODE = {".inl", ".ipp", ".tpp", ".inc", ".hpp", ".hh", ".hxx", ".cc", ".cxx", ".c"}
# Included files that no header of a folder or library is: pieces of code to paste.
PASTED = {".inl", ".ipp", ".tpp", ".inc", ".cpp", ".cc", ".cxx", ".c"}
ENGINE_ONLY = re.compile(r"(SDL2/.*|SDL[^/]*\.h|box2d/.*|pugixml\.hpp|pugiconfig\.hpp)")
DIRECTIVE = re.compile(r"^[ \t]*#[ \t]*(include|include_next|import)\b[ \t]*(.*)$")
FORM = re.compile(r'^(?:"([^"]*)"|<([^>]*)>)[ \t]*$')
RAW_STRING = re.compile(r'R"([^()\\ ]{0,16})\(')


def folder_of(rel: pathlib.PurePosixPath) -> str:
    parts = rel.parts
    return "/".join(parts[:2]) if parts[0] == "platform" and len(parts) > 2 else parts[0]


def may_include(here: str, there: str) -> bool:
    return there == here or any(there == a or there.startswith(a + "/") for a in ALLOWED[here])


def without_comments(text: str) -> str:
    """The text with its comments blanked (line breaks kept, so that line numbers stay right);
    quotes and raw strings are skipped whole, so that a "/*" inside one hides nothing."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j) or " ")
            i = j
        elif c == "R" and (m := RAW_STRING.match(text, i)):
            j = text.find(")" + m.group(1) + '"', i)
            j = n if j < 0 else j + len(m.group(1)) + 2
            out.append(text[i:j])
            i = j
        elif c in "\"'" and not (c == "'" and i > 0 and text[i - 1].isalnum()):  # not 1'000
            j = i + 1
            while j < n and text[j] not in (c, "\n"):
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1])
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def directives(text: str):
    """(line number, directive name, the rest) of every preprocessor include in the text."""
    # A directive may go on over a backslash at the end of a line.
    lines = without_comments(text).split("\n")
    n = 0
    while n < len(lines):
        first = n
        line = lines[n]
        while line.endswith("\\") and n + 1 < len(lines):
            n += 1
            line = line[:-1] + lines[n]
        n += 1
        if m := DIRECTIVE.match(line):
            yield first + 1, m.group(1), m.group(2).strip()


def check_include(src: pathlib.Path, path: pathlib.Path, here: str, kind: str, rest: str):
    """The breach of one include directive, or None."""
    if kind != "include":
        return f"#{kind} is not used here; write #include"
    m = FORM.match(rest)
    if not m:
        return f"#include {rest} cannot be read (a macro?): name the file in quotes or <>"
    quoted = m.group(1) is not None
    name = m.group(1) if quoted else m.group(2)
    shown = f'"{name}"' if quoted else f"<{name}>"
    target = pathlib.PurePosixPath(name)
    if not name or name.startswith("/") or "\\" in name or any(p in ("..", ".") for p in target.parts):
        return f"{shown}: a path out of the folder; name the file by its folder under src/"
    if target.suffix in PASTED:
        return f"{shown}: a '{target.suffix}' file; only headers are included"
    if target.parts[0] == "tests":
        return f"{shown}: nothing under src/ includes from tests/"
    if ENGINE_ONLY.fullmatch(name):
        if not here.startswith("platform"):
            return f"{shown} is the engine's to include"
        return None
    if len(target.parts) == 1 and quoted:
        if (path.parent / target).is_file():
            return None  # a file beside this one
        return f"{shown} is not a file under src/; a library's header goes in <>"
    if target.parts[0] not in ALLOWED and folder_of(target) not in ALLOWED:
        if quoted:
            return f"{shown} is not a file under src/; a library's header goes in <>"
        return None  # the standard library, nlohmann-json
    if not (src / target).is_file():
        return f"{shown} is not a file under src/"
    if target.suffix != ".h":
        return f"{shown}: only .h headers of src/ are included"
    there = folder_of(target)
    if not may_include(here, there):
        return f"{here} may not include {there} ({shown})"
    return None


def check(src: pathlib.Path) -> list[str]:
    breaches = []
    for path in sorted(src.rglob("*")):
        if not path.is_file():
            continue
        rel = pathlib.PurePosixPath(path.relative_to(src).as_posix())
        if path.suffix in OTHER_CODE:
            breaches.append(f"src/{rel}: a '{path.suffix}' file; the modules are .h and .cpp files")
            continue
        if path.suffix not in SOURCES:
            continue
        here = folder_of(rel)
        if ALLOWED.get(here) is None:
            breaches.append(f"src/{rel}: folder '{here}' has no place in the layers")
            continue
        for n, kind, rest in directives(path.read_text(encoding="utf-8")):
            if breach := check_include(src, path, here, kind, rest):
                breaches.append(f"src/{rel}:{n}: {breach}")
    return breaches


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--src", type=pathlib.Path)
    parser.add_argument("--quiet", action="store_true")
    parser.add_argument("--allowed", action="store_true")
    args = parser.parse_args()
    if args.allowed:
        print(json.dumps(ALLOWED, indent=1))
        return 0
    src = args.src or pathlib.Path(__file__).resolve().parent.parent / "src"
    breaches = check(src.resolve())
    for b in breaches:
        print(b)
    if breaches:
        print(f"{len(breaches)} include(s) break the layers of ARCHITECTURE.md")
        return 1
    if not args.quiet:
        print("layers: every include follows ARCHITECTURE.md")
    return 0


if __name__ == "__main__":
    sys.exit(main())
