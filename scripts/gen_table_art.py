#!/usr/bin/python3
"""Draws the table's pictures into Resources/:

- the seventeen computer players' portraits "<letter>.png" (128 x 128), each a
  different character: face, hair, eyes, clothes, glasses, beard, hat and
  background chosen per persona;
- "Status.tga", the stretchable box behind the plates and the status line.

Run with the system Python (python3-pil). Drawn at four times the size and
scaled down, so edges are smooth.
"""
import math
import os
import sys

from PIL import Image, ImageDraw

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "Resources")
S = 4  # supersampling

SKINS = [(241, 204, 176), (224, 172, 135), (198, 134, 96), (141, 85, 54), (250, 221, 196), (176, 114, 76)]
HAIRS = [(40, 28, 20), (92, 58, 30), (176, 120, 58), (226, 196, 120), (150, 150, 150), (120, 40, 20), (20, 20, 24)]
CLOTHES = [(46, 86, 160), (160, 48, 52), (40, 120, 80), (120, 70, 150), (210, 150, 40), (60, 60, 70), (30, 140, 160),
           (200, 90, 120)]
BACKS = [(70, 110, 150), (140, 90, 60), (70, 130, 100), (120, 100, 150), (150, 130, 80), (90, 90, 110), (60, 120, 130)]

# letter: skin, hair colour, hair style, clothes, back, glasses, beard, hat, earrings, female
PERSONAS = {
    "q": (2, 2, "short", 3, 0, 0, 1, "cap", 0, 0),
    "c": (3, 0, "curly", 2, 4, 0, 0, None, 0, 0),
    "a": (4, 3, "bob", 6, 3, 1, 0, None, 1, 1),
    "v": (0, 1, "long", 7, 1, 0, 0, "beret", 1, 1),
    "x": (1, 4, "bald", 0, 5, 1, 1, None, 0, 0),
    "k": (4, 5, "long", 2, 6, 0, 0, None, 1, 1),
    "i": (0, 1, "bun", 4, 2, 1, 0, None, 1, 1),
    "b": (4, 3, "short", 5, 4, 1, 0, "hat", 0, 0),
    "g": (4, 3, "braid", 0, 1, 0, 0, None, 1, 1),
    "t": (1, 0, "spiky", 1, 2, 0, 1, None, 0, 0),
    "y": (2, 6, "curly", 3, 0, 0, 0, None, 1, 1),
    "h": (0, 4, "short", 6, 1, 1, 1, "cap", 0, 0),
    "e": (4, 0, "parted", 5, 6, 1, 0, None, 0, 0),
    "n": (5, 6, "spiky", 0, 3, 0, 0, None, 0, 0),
    "s": (3, 6, "long", 4, 5, 0, 0, None, 1, 1),
    "f": (1, 1, "parted", 1, 0, 0, 1, None, 0, 0),
    "l": (0, 4, "robot", 6, 5, 0, 0, None, 0, 0),
}


def shade(c, f):
    return tuple(max(0, min(255, int(v * f))) for v in c)


def ellipse(d, cx, cy, rx, ry, fill, outline=None, width=0):
    d.ellipse([(cx - rx) * S, (cy - ry) * S, (cx + rx) * S, (cy + ry) * S], fill=fill, outline=outline,
              width=width * S)


def portrait(letter):
    skin_i, hair_i, style, cloth_i, back_i, glasses, beard, hat, earrings, female = PERSONAS[letter]
    skin, hair, cloth, back = SKINS[skin_i], HAIRS[hair_i], CLOTHES[cloth_i], BACKS[back_i]
    size = 128
    img = Image.new("RGBA", (size * S, size * S), back + (255,))
    d = ImageDraw.Draw(img)
    # background: a soft vertical light
    for y in range(size * S):
        f = 1.15 - 0.45 * y / (size * S)
        d.line([(0, y), (size * S, y)], fill=shade(back, f) + (255,))
    cx = 64
    if style == "robot":
        # A friendly robot for the last persona.
        metal = (170, 180, 190)
        d.rounded_rectangle([24 * S, 100 * S, 104 * S, 140 * S], radius=10 * S, fill=shade(metal, 0.8))
        d.rounded_rectangle([34 * S, 30 * S, 94 * S, 92 * S], radius=12 * S, fill=metal, outline=shade(metal, 0.6),
                            width=2 * S)
        d.line([(64 * S, 30 * S), (64 * S, 16 * S)], fill=shade(metal, 0.6), width=3 * S)
        ellipse(d, 64, 14, 4, 4, (230, 60, 60))
        ellipse(d, 50, 56, 8, 8, (40, 40, 50))
        ellipse(d, 78, 56, 8, 8, (40, 40, 50))
        ellipse(d, 50, 56, 3, 3, (120, 230, 255))
        ellipse(d, 78, 56, 3, 3, (120, 230, 255))
        d.rounded_rectangle([46 * S, 74 * S, 82 * S, 82 * S], radius=3 * S, fill=(60, 60, 70))
        for i in range(5):
            d.line([((50 + 7 * i) * S, 74 * S), ((50 + 7 * i) * S, 82 * S)], fill=(150, 150, 160), width=S)
        return img.resize((size, size), Image.LANCZOS)
    # shoulders and clothes
    ellipse(d, cx, 132, 52, 34, cloth)
    d.polygon([((cx - 12) * S, 98 * S), ((cx + 12) * S, 98 * S), (cx * S, 112 * S)], fill=shade(skin, 0.95))
    d.line([((cx - 13) * S, 98 * S), (cx * S, 114 * S), ((cx + 13) * S, 98 * S)], fill=shade(cloth, 0.7), width=2 * S)
    # neck
    d.rectangle([(cx - 9) * S, 78 * S, (cx + 9) * S, 100 * S], fill=shade(skin, 0.9))
    # long hair behind the face
    if style in ("long", "braid"):
        d.rounded_rectangle([(cx - 30) * S, 30 * S, (cx + 30) * S, 104 * S], radius=20 * S, fill=hair)
    if style == "bob":
        d.rounded_rectangle([(cx - 31) * S, 28 * S, (cx + 31) * S, 84 * S], radius=22 * S, fill=hair)
    # face
    ellipse(d, cx, 58, 24, 29, skin)
    # ears
    ellipse(d, cx - 24, 60, 5, 8, shade(skin, 0.92))
    ellipse(d, cx + 24, 60, 5, 8, shade(skin, 0.92))
    if earrings:
        ellipse(d, cx - 24, 70, 2.5, 2.5, (240, 200, 60))
        ellipse(d, cx + 24, 70, 2.5, 2.5, (240, 200, 60))
    # hair on top
    if style == "short":
        d.chord([(cx - 25) * S, 26 * S, (cx + 25) * S, 66 * S], 180, 360, fill=hair)
    elif style == "parted":
        d.chord([(cx - 25) * S, 25 * S, (cx + 25) * S, 68 * S], 180, 360, fill=hair)
        d.polygon([((cx - 25) * S, 46 * S), ((cx + 6) * S, 34 * S), ((cx + 25) * S, 46 * S), ((cx + 25) * S, 40 * S),
                   ((cx - 25) * S, 40 * S)], fill=hair)
        d.line([((cx - 6) * S, 28 * S), ((cx - 8) * S, 40 * S)], fill=shade(hair, 1.5), width=S)
    elif style == "spiky":
        for i in range(7):
            x = cx - 24 + i * 8
            d.polygon([((x - 6) * S, 44 * S), ((x + 1) * S, (18 + (i % 2) * 5) * S), ((x + 8) * S, 44 * S)], fill=hair)
        d.chord([(cx - 25) * S, 28 * S, (cx + 25) * S, 60 * S], 180, 360, fill=hair)
    elif style == "curly":
        for i in range(9):
            a = math.pi + i * math.pi / 8
            ellipse(d, cx + 24 * math.cos(a), 50 + 22 * math.sin(a), 9, 9, hair)
        if female:
            for y in (62, 74):
                ellipse(d, cx - 27, y, 8, 8, hair)
                ellipse(d, cx + 27, y, 8, 8, hair)
    elif style in ("long", "bob", "braid"):
        d.chord([(cx - 26) * S, 25 * S, (cx + 26) * S, 70 * S], 180, 360, fill=hair)
        d.pieslice([(cx - 26) * S, 25 * S, (cx + 10) * S, 62 * S], 180, 300, fill=hair)
        if style == "braid":
            for i in range(4):
                ellipse(d, cx + 27, 80 + i * 9, 6, 6, shade(hair, 0.9))
    elif style == "bun":
        ellipse(d, cx, 24, 12, 10, hair)
        d.chord([(cx - 25) * S, 27 * S, (cx + 25) * S, 66 * S], 180, 360, fill=hair)
    elif style == "bald":
        d.arc([(cx - 26) * S, 44 * S, (cx - 14) * S, 76 * S], 120, 240, fill=hair, width=4 * S)
        d.arc([(cx + 14) * S, 44 * S, (cx + 26) * S, 76 * S], 300, 60, fill=hair, width=4 * S)
    # eyes and brows
    for ex in (cx - 10, cx + 10):
        ellipse(d, ex, 58, 5, 3.4, (255, 255, 255))
        ellipse(d, ex, 58, 2.6, 2.6, (60, 40, 30) if skin_i != 4 else (50, 90, 140))
        ellipse(d, ex + 0.8, 57.2, 0.8, 0.8, (255, 255, 255))
        d.line([((ex - 6) * S, 50 * S), ((ex + 6) * S, (49 if ex < cx else 50) * S)], fill=shade(hair, 0.9),
               width=2 * S)
    # nose and mouth
    d.line([(cx * S, 60 * S), ((cx - 3) * S, 70 * S), ((cx + 1) * S, 71 * S)], fill=shade(skin, 0.75), width=S * 1)
    if female:
        d.chord([(cx - 8) * S, 72 * S, (cx + 8) * S, 82 * S], 0, 180, fill=(190, 70, 80))
    else:
        d.arc([(cx - 9) * S, 70 * S, (cx + 9) * S, 80 * S], 20, 160, fill=(120, 60, 50), width=2 * S)
    if beard:
        d.chord([(cx - 22) * S, 52 * S, (cx + 22) * S, 90 * S], 10, 170, fill=hair)
        d.chord([(cx - 8) * S, 72 * S, (cx + 8) * S, 80 * S], 0, 180, fill=shade(skin, 0.9))
        d.arc([(cx - 9) * S, 69 * S, (cx + 9) * S, 79 * S], 20, 160, fill=(120, 60, 50), width=2 * S)
    # cheeks
    ellipse(d, cx - 15, 68, 4, 2.5, shade(skin, 0.93) if not female else (236, 150, 150))
    ellipse(d, cx + 15, 68, 4, 2.5, shade(skin, 0.93) if not female else (236, 150, 150))
    if glasses:
        for ex in (cx - 10, cx + 10):
            ellipse(d, ex, 58, 8, 6.5, None, outline=(30, 30, 34), width=2)
        d.line([((cx - 2) * S, 57 * S), ((cx + 2) * S, 57 * S)], fill=(30, 30, 34), width=2 * S)
    if hat == "cap":
        d.chord([(cx - 26) * S, 20 * S, (cx + 26) * S, 56 * S], 180, 360, fill=shade(cloth, 1.2))
        d.rounded_rectangle([(cx - 4) * S, 34 * S, (cx + 36) * S, 42 * S], radius=4 * S, fill=shade(cloth, 0.9))
    elif hat == "beret":
        ellipse(d, cx - 4, 30, 28, 10, (170, 30, 40))
        ellipse(d, cx - 4, 21, 3, 3, (170, 30, 40))
    elif hat == "hat":
        d.rounded_rectangle([(cx - 34) * S, 34 * S, (cx + 34) * S, 40 * S], radius=3 * S, fill=(60, 45, 35))
        d.rounded_rectangle([(cx - 20) * S, 12 * S, (cx + 20) * S, 38 * S], radius=6 * S, fill=(70, 52, 40))
        d.rectangle([(cx - 20) * S, 30 * S, (cx + 20) * S, 34 * S], fill=(150, 40, 40))
    img = img.resize((size, size), Image.LANCZOS)
    return img


def status_box():
    w, h = 64, 64
    img = Image.new("RGBA", (w * S, h * S), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([2 * S, 2 * S, (w - 2) * S, (h - 2) * S], radius=14 * S, fill=(30, 24, 18, 120))
    d.rounded_rectangle([1 * S, 1 * S, (w - 3) * S, (h - 3) * S], radius=14 * S, fill=(24, 20, 16, 215),
                        outline=(176, 138, 70, 255), width=2 * S)
    d.rounded_rectangle([5 * S, 5 * S, (w - 7) * S, (h - 7) * S], radius=10 * S, outline=(110, 86, 46, 200),
                        width=1 * S)
    return img.resize((w, h), Image.LANCZOS)


def main():
    os.makedirs(OUT, exist_ok=True)
    for letter in PERSONAS:
        portrait(letter).save(os.path.join(OUT, letter + ".png"), optimize=True)
    status_box().save(os.path.join(OUT, "Status.tga"))


if __name__ == "__main__":
    main()
