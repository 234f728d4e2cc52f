#!/usr/bin/env python3
"""The layers hold: a wrong include planted in a module fails to compile with that module's own
flags (from the build's compile_commands.json) where the right one compiles, tools/check-layers.py
reports every form the compiler cannot see, and the folders each module's flags show are exactly
the folders check-layers.py allows it (and the engine's libraries only to the engine).

  test_layers.py --build BUILD_DIR --source SOURCE_DIR"""
import argparse
import concurrent.futures
import json
import os
import pathlib
import shlex
import shutil
import subprocess
import sys
import tempfile

# (module, folder under src/, the planted lines, whether they compile). The folders' own files:
# src/game/Game.h, src/scenes/MScene.h, src/ui/MButton.h, src/core/MAssets.h.
COMPILE_CASES = [
    ("game_ui", "ui", '#include "../game/Game.h"', False),
    ("game_ui", "ui", "#include <scenes/MScene.h>", False),
    ("game_core", "core", '#  include "ui/MButton.h"', False),
    ("game_ui", "ui", '#include "SDL.h"', False),
    ("eng_render", "platform/render", '#include "platform/scene/Runtime.h"', False),
    ("game_ui", "ui", '#include "tests/support/TempDir.h"', False),
    ("game_ui", "ui", '#define PLANTED "scenes/MScene.h"\n#include PLANTED', False),
    ("game_ui", "ui", '#define PLANTED "core/MAssets.h"\n#include PLANTED', True),
    ("game_ui", "ui", "#include <box2d/box2d.h>", False),  # in the system's folder
    ("game_data", "data", "#include <pugixml.hpp>", False),
    ("game_core", "core", "#include <SDL2/SDL.h>", False),
    ("game_ui", "ui", '#include "core/MAssets.h"', True),
    ("eng_physics", "platform/physics", "#include <box2d/box2d.h>", True),
    ("game_scenes", "scenes", "#  include <ui/MButton.h>", True),
    ("game_scenes", "scenes", '#include "../scenes/MScene.h"', True),  # its own folder, by the tree
    ("eng_render", "platform/render", '#include "SDL.h"', True),  # the engine has its libraries
]

# (file under src/, its lines, the numbers of the lines check-layers.py must report). Line 1 of
# each file is a right include and must pass.
CHECK_CASES = [
    ("ui/PlantA.cpp", [
        '#include "core/MAssets.h"',
        '#include "../game/Game.h"',
        "#include <scenes/MScene.h>",
        '#include "SDL.h"',
        '#include "tests/support/TempDir.h"',
        "#include PLANTED_HEADER",
        '#include "ui/PlantInl.inl"',
        "#include <box2d/box2d.h>",
        "#include <pugixml.hpp>",
        "#include <SDL2/SDL.h>",
        '#include "/usr/include/SDL2/SDL.h"',
        "# /* a comment */ include <scenes/MScene.h>",
        "#include \\",
        '    "game/Game.h"',
        "#include <vector>",
        "// #include <scenes/MScene.h>",
        'const char* kGlob = "img/*";',  # no comment begins in a string
        "#include <scenes/MScene.h>",
        'const char* kEnd = "*/";',
    ], [2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 18]),
    ("core/PlantB.h", ['#include "data/LevelsInfo.h"', '#  include "ui/MButton.h"',
                       '#\tinclude <game/Game.h>'], [2, 3]),
    ("ui/PlantInl.inl", ["// pasted code"], [0]),
]


def compile_command(commands, module, folder):
    """The arguments that compile a source of `module` in `folder`, the source left out."""
    root = f"/include/{module}/{folder}/"
    for entry in commands:
        if root in entry["file"]:
            args = entry.get("arguments") or shlex.split(entry["command"])
            out, skip = [], False
            for a in args:
                if skip:
                    skip = False
                elif a == "-o":
                    skip = True
                elif a not in ("-c", entry["file"]) and not a.endswith(entry["file"]):
                    out.append(a)
            return out, pathlib.Path(entry["file"]).parent, entry["directory"]
    raise SystemExit(f"no source of {module} under {folder} in compile_commands.json")


def run_compile_case(commands, n, case):
    module, folder, line, compiles = case
    args, where, cwd = compile_command(commands, module, folder)
    planted = where / f"LayerPlant{os.getpid()}_{n}.cpp"
    planted.write_text(line + "\n", encoding="utf-8")
    try:
        r = subprocess.run(args + ["-fsyntax-only", str(planted)], cwd=cwd, capture_output=True, text=True)
    finally:
        planted.unlink()
    refused = any(m in r.stderr for m in ("No such file", "file not found", "is the engine's to include"))
    if compiles and r.returncode != 0:
        return f"{module} ({folder}): {line!r} should compile:\n{r.stderr}"
    if not compiles and (r.returncode == 0 or not refused):
        return (f"{module} ({folder}): {line!r} should be refused (no such file, or the engine's only), "
                f"got rc {r.returncode}:\n{r.stderr}")
    return None


def check_layers(source, src):
    r = subprocess.run([sys.executable, str(source / "tools/check-layers.py"), "--src", str(src)],
                       capture_output=True, text=True)
    return r.returncode, r.stdout


def folder_of(rel):
    parts = rel.parts
    return "/".join(parts[:2]) if parts[0] == "platform" and len(parts) > 2 else parts[0]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", type=pathlib.Path, required=True)
    parser.add_argument("--source", type=pathlib.Path, required=True)
    args = parser.parse_args()
    args.build, args.source = args.build.resolve(), args.source.resolve()
    failures = []
    commands = json.loads((args.build / "compile_commands.json").read_text(encoding="utf-8"))

    # At compile time, with each module's own flags, several at once.
    with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
        results = pool.map(lambda c: run_compile_case(commands, *c), enumerate(COMPILE_CASES))
        failures += [r for r in results if r]

    # check-layers.py: a copy of src/ with the planted files, every planted breach reported on its
    # own line and nothing else; the real src/ clean.
    with tempfile.TemporaryDirectory() as tmp:
        src = pathlib.Path(tmp) / "src"
        shutil.copytree(args.source / "src", src)
        expected = set()
        for name, lines, bad in CHECK_CASES:
            (src / name).write_text("\n".join(lines) + "\n", encoding="utf-8")
            expected |= {f"src/{name}" + (f":{n}:" if n else ":") for n in bad}
        rc, out = check_layers(args.source, src)
        reported = {line.split(" ", 1)[0] for line in out.splitlines() if line.startswith("src/")}
        if rc != 1 or reported != expected:
            failures.append(f"check-layers.py on the planted tree: rc {rc}, missed {sorted(expected - reported)}, "
                            f"reported beyond the plants {sorted(reported - expected)}:\n{out}")
    rc, out = check_layers(args.source, args.source / "src")
    if rc != 0:
        failures.append(f"check-layers.py on src/:\n{out}")

    # The folders each module's flags show are those the table allows its folders.
    allowed = json.loads(subprocess.run([sys.executable, str(args.source / "tools/check-layers.py"), "--allowed"],
                                        capture_output=True, text=True, check=True).stdout)
    include = args.build / "include"
    seen = set()
    for entry in commands:
        file = pathlib.Path(entry["file"])
        if include not in file.parents:
            continue
        module = file.relative_to(include).parts[0]
        if module in seen:
            continue
        seen.add(module)
        args_ = entry.get("arguments") or shlex.split(entry["command"])
        dirs = [pathlib.Path(a[2:]) for a in args_ if a.startswith("-I")]
        dirs += [pathlib.Path(b) for a, b in zip(args_, args_[1:]) if a in ("-I", "-isystem", "-iquote")]
        roots = [d for d in dirs if include in d.parents]
        fenced = args.build / "include-engine-only" in dirs
        if fenced == file.relative_to(include).parts[1].startswith("platform"):
            failures.append(f"{module}: the engine's libraries are {'hidden from' if fenced else 'open to'} it")
        if args.source / "src" in [d.resolve() for d in dirs]:
            failures.append(f"{module} is compiled with all of src/ on its include path")
        visible = {folder_of(f.relative_to(r)) for r in roots for f in r.rglob("*") if not f.is_dir()}
        own = {folder_of(f.relative_to(include / module)) for f in (include / module).rglob("*.cpp")}
        for folder in own:
            want = {folder} | set(allowed[folder]) | own
            if visible != want:
                failures.append(f"{module} ({folder}) sees {sorted(visible - want)} beyond the table and misses "
                                f"{sorted(want - visible)}")
    if len(seen) < 15:
        failures.append(f"only {len(seen)} modules found in compile_commands.json")

    for f in failures:
        print("FAIL:", f)
    print(f"{len(COMPILE_CASES)} planted compiles, {sum(len(c[2]) for c in CHECK_CASES)} planted check lines, "
          f"{len(seen)} modules' include folders: {'FAILED' if failures else 'ok'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
