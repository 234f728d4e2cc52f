#!/usr/bin/python3
"""Cuts the CJK font collection down to the characters the game's texts use, so that the web
version carries Japanese, Korean and Chinese text in a small file instead of the 19 MB collection.
Every face of the collection is kept (the game chooses the face by its name), with printable
ASCII and the characters of every text file under the assets folder.

  cjk-subset.py ASSETS_DIR FONT.ttc OUT.ttc"""
import pathlib
import sys

from fontTools import subset
from fontTools.ttLib import TTCollection


def characters(assets):
    chars = set(chr(c) for c in range(0x20, 0x7F))
    for path in pathlib.Path(assets).rglob("*"):
        if path.suffix in (".txt", ".xml", ".json", ".csv", ".tsv") and path.is_file():
            chars.update(path.read_text(encoding="utf-8", errors="ignore"))
    chars.update("\u3000\u3001\u3002\uff01\uff0c\uff1a\uff1f")  # ideographic space and punctuation
    return {c for c in chars if c.isprintable() or c == "\u3000"}


def main(assets, source, out):
    unicodes = sorted(ord(c) for c in characters(assets))
    collection = TTCollection(source)
    options = subset.Options()
    options.name_IDs = ["*"]        # the face names the game chooses by
    options.name_languages = ["*"]
    options.layout_features = ["*"]
    options.notdef_outline = True
    options.hinting = False
    options.desubroutinize = True
    for font in collection.fonts:
        s = subset.Subsetter(options=options)
        s.populate(unicodes=unicodes)
        s.subset(font)
    collection.save(out)
    print(f"{out}: {len(collection.fonts)} faces, {len(unicodes)} characters, "
          f"{pathlib.Path(out).stat().st_size} bytes", file=sys.stderr)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
