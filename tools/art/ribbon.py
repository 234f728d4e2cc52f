#!/usr/bin/env python3
"""Writes the menu's ribbon in three pictures (assets/img/ui/title_band.svg, title_left.svg,
title_right.svg): a straight band that the menu stretches to the length of the game's name, and
its two ends, never stretched, where the band curls up, folds back and hangs on as a notched tail.
The band's edges are level where an end meets it, so the pieces join at any length. Run from the
repository's root after changing a drawing: python3 tools/art/ribbon.py"""
import pathlib

O = "#5B3A29"  # outline
S = f'stroke="{O}" stroke-width="4" stroke-linejoin="round" stroke-linecap="round"'
BAND = "#FFD23F"
TOP, BOTTOM = 36, 126  # the band's edges, in every piece
W, H = 190, 200  # an end; it meets the band at x = W
OVER = 4  # how far an end reaches over the band (the menu's Menu::kEndOverlap)


def hi(opacity=0.35, width=10, cap="round"):
    """A highlight stroke, the art kit's white shine."""
    return (f'stroke="#FFFFFF" stroke-opacity="{opacity}" stroke-width="{width}" stroke-linecap="{cap}" '
            'fill="none"')


SHADOW = 'fill="#000000" fill-opacity="0.12"'


def band():
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="100" height="{H}" viewBox="0 0 100 {H}">\n'
            f'<rect x="0" y="{TOP + 10}" width="100" height="{BOTTOM - TOP}" {SHADOW}/>\n'
            f'<rect x="0" y="{TOP}" width="100" height="{BOTTOM - TOP}" fill="{BAND}"/>\n'
            f'<path d="M0,{TOP + 12} L100,{TOP + 12}" {hi(cap="butt")}/>\n'
            f'<path d="M0,{TOP} L100,{TOP} M0,{BOTTOM} L100,{BOTTOM}" stroke="{O}" stroke-width="4" stroke-linecap="butt" fill="none"/>\n'
            '</svg>\n')


# The band's end: level where it meets the band, curling up to its outer edge, the fold's crease.
CAP_EDGE = (f"M{W},{TOP} L172,{TOP} C146,{TOP} 124,31 104,18 "
            f"C101,48 100,78 100,108 C120,119 144,{BOTTOM} 172,{BOTTOM} L{W},{BOTTOM}")
# The tail, lower, from the crease out to a notch; its upper part lies behind the cap.
TAIL = "M101,44 C70,40 36,40 6,46 L40,92 L6,138 C36,132 70,132 98,138 C99,106 100,76 101,44 Z"
# The fold: the back of the ribbon between the cap's lower corner and the tail, under the cap.
FOLD = "M100,106 C99,116 98,127 98,138 C118,134 138,128 156,118 C136,118 116,114 100,106 Z"
HEART = ("M150,92 C138.1,83.3 131.8,76.2 133.4,69.1 C135,62 145.2,60.4 150,68.3 "
         "C154.8,60.4 165,62 166.6,69.1 C168.2,76.2 161.9,83.3 150,92 Z")


def end(mirrored):
    body = (
        '<defs>\n'
        '<linearGradient id="tail" x1="100%" y1="0%" x2="0%" y2="0%">'
        '<stop offset="0" stop-color="#E8812E"/><stop offset="0.55" stop-color="#FF9F43"/></linearGradient>\n'
        '<linearGradient id="fold" x1="0%" y1="0%" x2="100%" y2="100%">'
        '<stop offset="0" stop-color="#A9481A"/><stop offset="1" stop-color="#D9692A"/></linearGradient>\n'
        '</defs>\n'
        f'<path d="{TAIL}" fill="url(#tail)" {S}/>\n'
        f'<path d="M96,60 C70,56 40,56 20,60" {hi(0.25, 7)}/>\n'
        f'<path d="{FOLD}" fill="url(#fold)" {S}/>\n'
        # Its shadow stops where the band's own begins, so the two never darken one place twice.
        f'<path d="{CAP_EDGE.replace(f"M{W},", f"M{W - OVER},").replace(f"L{W},", f"L{W - OVER},")} Z" '
        f'{SHADOW} transform="translate(0 10)"/>\n'
        f'<path d="{CAP_EDGE} Z" fill="{BAND}"/>\n'
        f'<path d="M{W},{TOP + 12} L172,{TOP + 12} C150,{TOP + 12} 130,43 114,33" {hi()}/>\n'
        f'<path d="{CAP_EDGE}" fill="none" {S}/>\n'
        f'<path d="{HEART}" fill="#FF6F61" stroke="{O}" stroke-width="3" stroke-linejoin="round"/>\n')
    if mirrored:
        body = f'<g transform="matrix(-1 0 0 1 {W} 0)">\n{body}</g>\n'
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}">\n'
            f'{body}</svg>\n')


def main():
    out = pathlib.Path("assets/img/ui")
    (out / "title_band.svg").write_text(band())
    (out / "title_left.svg").write_text(end(False))
    (out / "title_right.svg").write_text(end(True))


if __name__ == "__main__":
    main()
