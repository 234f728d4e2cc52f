#!/usr/bin/env python3
"""Writes the sticker book's 24 stickers (assets/img/stickers/sticker_<i>.svg) in the art kit's
style: a round white sticker with a soft shadow and the brown outline, a picture on it. Run from
the repository's root after changing a drawing: python3 tools/art/stickers.py"""
import pathlib

O = "#5B3A29"  # outline
HI = 'fill="#FFFFFF" fill-opacity="0.35"'
S = f'stroke="{O}" stroke-width="4" stroke-linejoin="round" stroke-linecap="round"'
S3 = f'stroke="{O}" stroke-width="3" stroke-linejoin="round" stroke-linecap="round"'


def eyes(x1, x2, y, r=4):
    return (f'<circle cx="{x1}" cy="{y}" r="{r}" fill="#2E2A4F"/><circle cx="{x2}" cy="{y}" r="{r}" fill="#2E2A4F"/>'
            f'<circle cx="{x1 + 1.3}" cy="{y - 1.5}" r="1.3" fill="#FFFFFF"/><circle cx="{x2 + 1.3}" cy="{y - 1.5}" r="1.3" fill="#FFFFFF"/>')


def smile(x, y, w=8):
    return f'<path d="M{x - w},{y} Q{x},{y + w * 0.8} {x + w},{y}" fill="none" {S3}/>'


def cheeks(x1, x2, y):
    return (f'<ellipse cx="{x1}" cy="{y}" rx="5" ry="3.5" fill="#FF9E9E" fill-opacity="0.5"/>'
            f'<ellipse cx="{x2}" cy="{y}" rx="5" ry="3.5" fill="#FF9E9E" fill-opacity="0.5"/>')


STICKERS = [
    # ---- tools
    ("plaster", f'''<g transform="rotate(-35 70 70)"><rect x="22" y="52" width="96" height="36" rx="18" fill="#FFC59E" {S}/>
<rect x="52" y="54" width="36" height="32" rx="4" fill="#FFE7D4" {S3}/>
<circle cx="60" cy="64" r="2" fill="#E8A27A"/><circle cx="70" cy="76" r="2" fill="#E8A27A"/><circle cx="80" cy="64" r="2" fill="#E8A27A"/>
<path d="M32,60 L44,60" stroke="#FFFFFF" stroke-opacity="0.35" stroke-width="5" stroke-linecap="round"/></g>'''),
    ("thermometer", f'''<g transform="rotate(35 70 70)"><rect x="60" y="18" width="20" height="80" rx="10" fill="#FFFFFF" {S}/>
<circle cx="70" cy="104" r="15" fill="#FF6F61" {S}/><rect x="66" y="50" width="8" height="50" rx="4" fill="#FF6F61"/>
<path d="M80,34 L86,34 M80,46 L86,46 M80,58 L86,58" {S3}/><circle cx="65" cy="100" r="4" {HI}/></g>'''),
    ("cream", f'''<g transform="rotate(-20 70 70)"><path d="M42,40 L98,40 L90,104 L50,104 Z" fill="#4FB3FF" {S}/>
<rect x="58" y="104" width="24" height="14" rx="4" fill="#FFFFFF" {S}/><rect x="40" y="30" width="60" height="12" rx="5" fill="#DDEBF7" {S}/>
<path d="M62,64 L78,64 M70,56 L70,72" stroke="#FFFFFF" stroke-width="6" stroke-linecap="round"/><path d="M50,50 L53,92" stroke="#FFFFFF" stroke-opacity="0.35" stroke-width="5" stroke-linecap="round"/></g>'''),
    ("heart", f'''<path d="M70,108 C40,88 24,70 28,50 C32,30 58,28 70,46 C82,28 108,30 112,50 C116,70 100,88 70,108 Z" fill="#FF8FB1" {S}/>
<path d="M40,48 C42,40 50,38 56,42" fill="none" stroke="#FFFFFF" stroke-opacity="0.35" stroke-width="6" stroke-linecap="round"/>'''),
    ("bag", f'''<path d="M54,44 L54,36 Q54,28 62,28 L78,28 Q86,28 86,36 L86,44" fill="none" {S}/>
<rect x="26" y="42" width="88" height="66" rx="14" fill="#FF6F61" {S}/>
<rect x="60" y="58" width="20" height="36" rx="4" fill="#FFFFFF"/><rect x="52" y="66" width="36" height="20" rx="4" fill="#FFFFFF"/>
<path d="M36,54 L36,80" stroke="#FFFFFF" stroke-opacity="0.35" stroke-width="6" stroke-linecap="round"/>'''),
    ("magnifier", f'''<path d="M82,82 L108,108" stroke="{O}" stroke-width="18" stroke-linecap="round"/><path d="M82,82 L108,108" stroke="#FF9F43" stroke-width="10" stroke-linecap="round"/>
<circle cx="60" cy="60" r="32" fill="#DDEBF7" {S}/><circle cx="60" cy="60" r="22" fill="#FFFFFF" fill-opacity="0.6"/>
<path d="M44,52 Q48,42 58,40" fill="none" stroke="#FFFFFF" stroke-width="6" stroke-linecap="round"/>'''),
    # ---- animals
    ("cat", f'''<path d="M34,58 L38,26 L58,42 Z M106,58 L102,26 L82,42 Z" fill="#FF9F43" {S}/>
<ellipse cx="70" cy="72" rx="40" ry="34" fill="#FF9F43" {S}/><path d="M42,26 L48,40 M98,26 L92,40" {S3}/>
{eyes(56, 84, 66)}<path d="M66,78 L74,78 L70,83 Z" fill="#FF8FB1" {S3}/>{smile(70, 86, 6)}{cheeks(48, 92, 80)}
<path d="M30,78 L16,74 M30,84 L16,88 M110,78 L124,74 M110,84 L124,88" {S3}/>'''),
    ("bear", f'''<circle cx="40" cy="40" r="14" fill="#C98B5E" {S}/><circle cx="100" cy="40" r="14" fill="#C98B5E" {S}/>
<circle cx="70" cy="70" r="38" fill="#C98B5E" {S}/><ellipse cx="70" cy="84" rx="17" ry="13" fill="#FFE7D4" {S3}/>
{eyes(56, 84, 64)}<ellipse cx="70" cy="78" rx="6" ry="4.5" fill="#2E2A4F"/>{smile(70, 86, 5)}{cheeks(48, 92, 78)}'''),
    ("bunny", f'''<ellipse cx="54" cy="36" rx="10" ry="26" fill="#FFFFFF" {S}/><ellipse cx="86" cy="36" rx="10" ry="26" fill="#FFFFFF" {S}/>
<ellipse cx="54" cy="38" rx="4" ry="16" fill="#FF8FB1"/><ellipse cx="86" cy="38" rx="4" ry="16" fill="#FF8FB1"/>
<circle cx="70" cy="80" r="32" fill="#FFFFFF" {S}/>{eyes(58, 82, 76)}<ellipse cx="70" cy="88" rx="5" ry="3.5" fill="#FF8FB1"/>
{smile(70, 94, 5)}{cheeks(50, 90, 90)}'''),
    ("frog", f'''<circle cx="48" cy="46" r="15" fill="#7BC950" {S}/><circle cx="92" cy="46" r="15" fill="#7BC950" {S}/>
<ellipse cx="70" cy="80" rx="44" ry="30" fill="#7BC950" {S}/><circle cx="48" cy="46" r="9" fill="#FFFFFF"/><circle cx="92" cy="46" r="9" fill="#FFFFFF"/>
{eyes(48, 92, 47)}<path d="M46,82 Q70,104 94,82" fill="none" {S}/>{cheeks(38, 102, 84)}'''),
    ("chick", f'''<circle cx="70" cy="74" r="38" fill="#FFD23F" {S}/><path d="M66,38 Q62,24 70,30 Q74,20 78,36" fill="#FFD23F" {S3}/>
{eyes(56, 84, 68)}<path d="M62,80 L78,80 L70,92 Z" fill="#FF9F43" {S3}/>{cheeks(46, 94, 82)}
<path d="M36,78 Q26,88 40,94" fill="#FFD23F" {S3}/><path d="M104,78 Q114,88 100,94" fill="#FFD23F" {S3}/>'''),
    ("fish", f'''<path d="M96,70 L122,50 L122,90 Z" fill="#4FB3FF" {S}/><ellipse cx="64" cy="70" rx="42" ry="30" fill="#4FB3FF" {S}/>
<path d="M70,48 Q80,40 90,46" fill="none" {S3}/>{eyes(44, 44, 64)}{smile(42, 80, 5)}
<path d="M60,62 Q66,70 60,78 M74,62 Q80,70 74,78" fill="none" stroke="#FFFFFF" stroke-width="4" stroke-linecap="round"/>'''),
    # ---- fruit
    ("apple", f'''<path d="M70,44 C50,30 24,42 28,72 C32,100 52,112 70,104 C88,112 108,100 112,72 C116,42 90,30 70,44 Z" fill="#FF6F61" {S}/>
<path d="M70,44 Q68,32 74,22" fill="none" {S}/><path d="M76,34 Q90,20 100,30 Q88,42 76,34 Z" fill="#7BC950" {S3}/>
<path d="M40,60 Q42,50 52,48" fill="none" stroke="#FFFFFF" stroke-opacity="0.35" stroke-width="6" stroke-linecap="round"/>'''),
    ("banana", f'''<path d="M30,50 Q40,110 108,96 Q114,92 110,86 Q60,92 44,44 Q38,40 30,50 Z" fill="#FFD23F" {S}/>
<path d="M30,50 L26,40" {S}/><path d="M46,60 Q58,82 86,86" fill="none" stroke="#FFFFFF" stroke-opacity="0.35" stroke-width="5" stroke-linecap="round"/>'''),
    ("strawberry", f'''<path d="M70,114 C44,100 28,70 36,52 C44,38 96,38 104,52 C112,70 96,100 70,114 Z" fill="#FF6F61" {S}/>
<path d="M46,46 L58,38 L70,48 L82,38 L94,46 L82,54 L70,50 L58,54 Z" fill="#7BC950" {S3}/>
<circle cx="56" cy="66" r="2.5" fill="#FFF6E5"/><circle cx="78" cy="64" r="2.5" fill="#FFF6E5"/><circle cx="66" cy="82" r="2.5" fill="#FFF6E5"/>
<circle cx="88" cy="80" r="2.5" fill="#FFF6E5"/><circle cx="72" cy="98" r="2.5" fill="#FFF6E5"/><circle cx="52" cy="84" r="2.5" fill="#FFF6E5"/>'''),
    ("cherries", f'''<path d="M50,90 Q56,56 80,30 Q84,60 92,84" fill="none" {S}/><path d="M80,30 Q96,22 104,32 Q92,40 80,30 Z" fill="#7BC950" {S3}/>
<circle cx="48" cy="92" r="18" fill="#D1495B" {S}/><circle cx="94" cy="88" r="18" fill="#D1495B" {S}/>
<circle cx="42" cy="86" r="5" {HI}/><circle cx="88" cy="82" r="5" {HI}/>'''),
    ("orange", f'''<circle cx="70" cy="74" r="38" fill="#FF9F43" {S}/><path d="M70,36 Q64,26 70,20" fill="none" {S3}/>
<path d="M72,34 Q88,22 98,32 Q86,42 72,34 Z" fill="#7BC950" {S3}/><circle cx="58" cy="66" r="2" fill="#E8862A"/><circle cx="82" cy="82" r="2" fill="#E8862A"/>
<circle cx="70" cy="94" r="2" fill="#E8862A"/><path d="M46,62 Q50,50 62,46" fill="none" stroke="#FFFFFF" stroke-opacity="0.35" stroke-width="6" stroke-linecap="round"/>'''),
    ("pear", f'''<path d="M70,32 C58,32 56,48 56,56 C40,64 34,84 42,98 C50,112 90,112 98,98 C106,84 100,64 84,56 C84,48 82,32 70,32 Z" fill="#B6E07A" {S}/>
<path d="M70,32 Q70,22 76,16" fill="none" {S}/><path d="M74,24 Q88,14 96,24 Q84,32 74,24 Z" fill="#7BC950" {S3}/>
<path d="M50,78 Q52,68 60,64" fill="none" stroke="#FFFFFF" stroke-opacity="0.35" stroke-width="6" stroke-linecap="round"/>'''),
    # ---- toys
    ("ball", f'''<circle cx="70" cy="70" r="42" fill="#FFFFFF" {S}/><path d="M70,28 Q46,70 70,112" fill="#FF6F61" {S3}/>
<path d="M70,28 Q94,70 70,112" fill="#4FB3FF" {S3}/><path d="M28,70 Q70,84 112,70" fill="none" {S3}/>
<path d="M44,48 Q50,38 60,36" fill="none" stroke="#FFFFFF" stroke-width="6" stroke-linecap="round"/>'''),
    ("balloon", f'''<path d="M70,92 Q62,106 74,114 Q82,120 76,128" fill="none" {S3}/>
<path d="M70,92 C40,88 32,58 40,42 C48,24 92,24 100,42 C108,58 100,88 70,92 Z" fill="#B28DFF" {S}/>
<path d="M64,92 L76,92 L70,100 Z" fill="#B28DFF" {S3}/><path d="M50,44 Q54,34 64,32" fill="none" stroke="#FFFFFF" stroke-opacity="0.35" stroke-width="7" stroke-linecap="round"/>'''),
    ("duck", f'''<path d="M26,78 Q26,108 70,108 Q112,108 112,78 Q112,66 96,70 Q86,74 80,66 Z" fill="#FFD23F" {S}/>
<circle cx="58" cy="52" r="22" fill="#FFD23F" {S}/><path d="M32,50 Q20,52 22,60 Q30,62 38,58 Z" fill="#FF9F43" {S3}/>
{eyes(54, 54, 46, 4)}<path d="M70,86 Q84,96 98,84" fill="none" {S3}/>'''),
    ("kite", f'''<path d="M70,110 Q56,118 64,126 M70,110 Q84,120 74,128" fill="none" {S3}/>
<path d="M70,18 L104,58 L70,110 L36,58 Z" fill="#3EC9A7" {S}/><path d="M70,18 L70,110 M36,58 L104,58" {S3}/>
<path d="M70,18 L36,58 L70,58 Z" fill="#FF8FB1" {S3}/><path d="M70,58 L104,58 L70,110 Z" fill="#FFD23F" {S3}/>'''),
    ("car", f'''<path d="M36,60 L48,40 Q52,34 60,34 L84,34 Q92,34 96,40 L106,60 Z" fill="#DDEBF7" {S}/>
<rect x="22" y="58" width="96" height="30" rx="12" fill="#FF6F61" {S}/><path d="M70,36 L70,58" {S3}/>
<circle cx="44" cy="90" r="12" fill="#2E2A4F" {S3}/><circle cx="96" cy="90" r="12" fill="#2E2A4F" {S3}/>
<circle cx="44" cy="90" r="4" fill="#DDEBF7"/><circle cx="96" cy="90" r="4" fill="#DDEBF7"/><circle cx="114" cy="68" r="4" fill="#FFD23F"/>'''),
    ("blocks", f'''<rect x="26" y="70" width="40" height="40" rx="6" fill="#4FB3FF" {S}/><rect x="74" y="70" width="40" height="40" rx="6" fill="#7BC950" {S}/>
<rect x="50" y="26" width="40" height="40" rx="6" fill="#FF6F61" {S}/><path d="M70,36 L70,56 M60,46 L80,46" stroke="#FFFFFF" stroke-width="5" stroke-linecap="round"/>
<circle cx="46" cy="90" r="7" fill="#FFFFFF"/><path d="M86,98 L94,80 L102,98" fill="none" stroke="#FFFFFF" stroke-width="5" stroke-linecap="round" stroke-linejoin="round"/>'''),
]


def sticker(body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="140" height="140" viewBox="0 0 140 140">\n'
            '<circle cx="70" cy="74" r="64" fill="#000000" fill-opacity="0.12"/>\n'
            f'<circle cx="70" cy="70" r="64" fill="#FFFFFF" stroke="{O}" stroke-width="4"/>\n'
            '<circle cx="70" cy="70" r="57" fill="#FFF6E5"/>\n'
            f'{body}\n</svg>\n')


def main():
    out = pathlib.Path("assets/img/stickers")
    out.mkdir(parents=True, exist_ok=True)
    assert len(STICKERS) == 24
    for i, (_, body) in enumerate(STICKERS):
        (out / f"sticker_{i}.svg").write_text(sticker(body))


if __name__ == "__main__":
    main()
