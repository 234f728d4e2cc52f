#!/usr/bin/python3
"""Cuts the CJK font collection down to the characters the game's texts use, so that the web
version carries Japanese, Korean and Chinese text in a small file instead of the 19 MB collection.
Every face of the collection is kept (the game chooses the face by its name), with printable
ASCII and the characters of every text file under the assets folder. With --latin the one font
of the Latin and Cyrillic texts is cut the same way, keeping the whole of both alphabets.

  cjk-subset.py [--latin] ASSETS_DIR FONT OUT"""
import pathlib
import sys

from fontTools import subset
from fontTools.ttLib import TTCollection, TTFont


def characters(assets):
    chars = set(chr(c) for c in range(0x20, 0x7F))
    for path in pathlib.Path(assets).rglob("*"):
        if path.suffix in (".txt", ".xml", ".json", ".csv", ".tsv") and path.is_file():
            chars.update(path.read_text(encoding="utf-8", errors="ignore"))
    chars.update("\u3000\u3001\u3002\uff01\uff0c\uff1a\uff1f")  # ideographic space and punctuation
    return {c for c in chars if c.isprintable() or c == "\u3000"}


def main(assets, source, out, latin=False):
    chars = characters(assets)
    if latin:
        # Latin-1, Latin Extended-A and B, Cyrillic: every letter a name or a text may bring.
        chars.update(chr(c) for c in list(range(0xA0, 0x250)) + list(range(0x400, 0x530)))
    unicodes = sorted(ord(c) for c in chars)
    collection = None if latin else TTCollection(source)
    options = subset.Options()
    options.name_IDs = ["*"]        # the face names the game chooses by
    options.name_languages = ["*"]
    options.layout_features = ["*"]
    options.notdef_outline = True
    options.hinting = False
    options.desubroutinize = True
    fonts = collection.fonts if collection else [TTFont(source)]
    for font in fonts:
        s = subset.Subsetter(options=options)
        s.populate(unicodes=unicodes)
        s.subset(font)
    if collection is not None:
        collection.save(out)
    else:
        fonts[0].save(out)
    print(f"{out}: {len(fonts)} faces, {len(unicodes)} characters, "
          f"{pathlib.Path(out).stat().st_size} bytes", file=sys.stderr)


if __name__ == "__main__":
    args = sys.argv[1:]
    latin = bool(args) and args[0] == "--latin"
    if latin:
        args = args[1:]
    if len(args) != 3:
        sys.exit(__doc__)
    main(*args, latin=latin)
