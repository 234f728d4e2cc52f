#!/usr/bin/env python3
"""One picture of a few states side by side at several screen shapes.

state_shot writes one contact sheet per screen size; this puts the shapes next to each other
instead: a row per state and language, a column per screen shape, every picture at one height.

    tools/shapes_sheet.py PLAN OUT.png --sizes 1024x768,1280x720,... [--langs en,de] [--height 200]

PLAN is a state_shot plan (docs/states.plan's format); its own sizes and languages are replaced by
--sizes and --langs. Needs build/tools/state_shot and python3-pil.
"""
import argparse
import os
import subprocess
import sys
import tempfile

from PIL import Image, ImageDraw

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("plan")
    p.add_argument("out")
    p.add_argument("--sizes", required=True)
    p.add_argument("--langs", default="en")
    p.add_argument("--height", type=int, default=200, help="height of every picture in pixels")
    a = p.parse_args()
    sizes = a.sizes.split(",")
    langs = a.langs.split(",")
    tool = os.path.join(ROOT, "build", "tools", "state_shot")
    if not os.access(tool, os.X_OK):
        sys.exit("shapes_sheet: build the state_shot target first (" + tool + ")")
    env = dict(os.environ, SDL_VIDEODRIVER=os.environ.get("SDL_VIDEODRIVER", "dummy"),
               SDL_AUDIODRIVER=os.environ.get("SDL_AUDIODRIVER", "dummy"))
    with tempfile.TemporaryDirectory() as shots:
        r = subprocess.run([tool, a.plan, shots, "--sizes", a.sizes, "--langs", a.langs], env=env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if r.returncode != 0:
            sys.exit("shapes_sheet: state_shot failed:\n" + r.stderr)
        # The same states in every size and language, numbered in the plan's order.
        names = sorted(os.listdir(os.path.join(shots, sizes[0], langs[0])))
        rows = [(lang, n) for n in names for lang in langs]
        h = a.height
        widths = []
        for s in sizes:
            w, hh = (int(v) for v in s.split("x"))
            widths.append(round(w * h / hh))
        gap, label = 8, 22
        sheet = Image.new("RGB", (gap + sum(w + gap for w in widths),
                                  label + len(rows) * (h + gap + label) + gap), (221, 235, 247))
        draw = ImageDraw.Draw(sheet)
        x = gap
        for s, w in zip(sizes, widths):
            draw.text((x, 4), s, fill=(40, 40, 40))
            x += w + gap
        y = label
        for lang, n in rows:
            draw.text((gap, y + 4), n[:-4].split("-", 1)[-1] + " [" + lang + "]", fill=(40, 40, 40))
            y += label
            x = gap
            for s, w in zip(sizes, widths):
                shot = Image.open(os.path.join(shots, s, lang, n)).convert("RGB")
                sheet.paste(shot.resize((w, h), Image.LANCZOS), (x, y))
                x += w + gap
            y += h + gap
        # Flat cartoon colours survive a palette of 256 well, at a third of the file.
        sheet.quantize(256, method=Image.Quantize.MEDIANCUT).save(a.out, optimize=True)
    print(f"{a.out}: {len(rows)} rows at {len(sizes)} shapes")


if __name__ == "__main__":
    main()
