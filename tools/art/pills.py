#!/usr/bin/env python3
"""Writes the choice pills of the parents' corner at several lengths (assets/img/ui/tile*.svg): a
white pill, or a lit green one, with the brown outline, a soft shadow and a light stripe, 84 pixels
high. A pill is drawn from the picture nearest its own proportions, so that its rounded ends and
its outline look the same at every length. Run from the repository's root: python3 tools/art/pills.py"""
import pathlib

WIDTHS = {"tile": 180, "tile_240": 240, "tile_300": 300, "tile_wide": 372, "tile_460": 460, "tile_560": 560}


def pill(width, lit):
    fill = "#3EC9A7" if lit else "#FFFFFF"
    stripe = 'stroke="#FFFFFF" stroke-opacity="0.35"' if lit else 'stroke="#DDEBF7"'
    inner = width - 12
    stripe_end = round(110 + (width - 180) * 130 / 192)
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="84" viewBox="0 0 {width} 84">\n'
            f'<rect x="6" y="10" width="{inner}" height="70" rx="30" fill="#000000" fill-opacity="0.12"/>\n'
            f'<rect x="6" y="5" width="{inner}" height="70" rx="30" fill="{fill}" stroke="#5B3A29" stroke-width="4" '
            f'stroke-linejoin="round"/>\n'
            f'<path d="M28,20 Q34,14 46,14 L{stripe_end},14" fill="none" {stripe} stroke-width="6" '
            f'stroke-linecap="round"/>\n</svg>\n')


def main():
    out = pathlib.Path("assets/img/ui")
    for name, width in WIDTHS.items():
        (out / f"{name}.svg").write_text(pill(width, False))
        (out / f"{name}_on.svg").write_text(pill(width, True))


if __name__ == "__main__":
    main()
