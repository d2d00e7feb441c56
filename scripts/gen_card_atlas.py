#!/usr/bin/python3
"""Draws Resources/TableCards.png: the table's card faces and back on one sheet.

Cells of 140 x 200 pixels; row r holds suit r (hearts, spades, diamonds,
clubs), column c holds rank c + 1 (ace, 2 .. king), and the back is the first
cell of row 4 -- the card library's one-sheet order. Drawn at three times the
size and scaled down. Run with the system Python (python3-pil).
"""
import os
import sys

from PIL import Image, ImageDraw, ImageFont

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "Resources", "TableCards.png")
CW, CH = 140, 200
S = 3
W, H = CW * S, CH * S
RED = (196, 24, 36)
BLACK = (22, 22, 28)
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf"
RANKS = ["A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"]


def suit_shape(d, suit, cx, cy, size, fill):
    r = size / 2.0
    if suit == 0:  # heart
        d.ellipse([cx - r, cy - r * 0.75, cx, cy + r * 0.2], fill=fill)
        d.ellipse([cx, cy - r * 0.75, cx + r, cy + r * 0.2], fill=fill)
        d.polygon([(cx - r * 0.97, cy - r * 0.15), (cx + r * 0.97, cy - r * 0.15), (cx, cy + r)], fill=fill)
    elif suit == 2:  # diamond
        d.polygon([(cx, cy - r), (cx + r * 0.72, cy), (cx, cy + r), (cx - r * 0.72, cy)], fill=fill)
    elif suit == 1:  # spade
        d.ellipse([cx - r, cy - r * 0.2, cx, cy + r * 0.62], fill=fill)
        d.ellipse([cx, cy - r * 0.2, cx + r, cy + r * 0.62], fill=fill)
        d.polygon([(cx - r * 0.97, cy + r * 0.25), (cx + r * 0.97, cy + r * 0.25), (cx, cy - r)], fill=fill)
        d.polygon([(cx, cy + r * 0.2), (cx - r * 0.35, cy + r), (cx + r * 0.35, cy + r)], fill=fill)
    else:  # club
        q = r * 0.5
        d.ellipse([cx - q, cy - r, cx + q, cy], fill=fill)
        d.ellipse([cx - r, cy - q * 0.6, cx, cy + q * 1.4], fill=fill)
        d.ellipse([cx, cy - q * 0.6, cx + r, cy + q * 1.4], fill=fill)
        d.polygon([(cx, cy), (cx - r * 0.35, cy + r), (cx + r * 0.35, cy + r)], fill=fill)


# Pip places (x, y in 0..1 of the pip area) for ranks 2..10.
PIPS = {
    2: [(0.5, 0.0), (0.5, 1.0)],
    3: [(0.5, 0.0), (0.5, 0.5), (0.5, 1.0)],
    4: [(0, 0), (1, 0), (0, 1), (1, 1)],
    5: [(0, 0), (1, 0), (0.5, 0.5), (0, 1), (1, 1)],
    6: [(0, 0), (1, 0), (0, 0.5), (1, 0.5), (0, 1), (1, 1)],
    7: [(0, 0), (1, 0), (0.5, 0.25), (0, 0.5), (1, 0.5), (0, 1), (1, 1)],
    8: [(0, 0), (1, 0), (0.5, 0.25), (0, 0.5), (1, 0.5), (0.5, 0.75), (0, 1), (1, 1)],
    9: [(0, 0), (1, 0), (0, 1 / 3), (1, 1 / 3), (0.5, 0.5), (0, 2 / 3), (1, 2 / 3), (0, 1), (1, 1)],
    10: [(0, 0), (1, 0), (0.5, 1 / 6), (0, 1 / 3), (1, 1 / 3), (0, 2 / 3), (1, 2 / 3), (0.5, 5 / 6), (0, 1), (1, 1)],
}


def card_base():
    img = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([2, 2, W - 3, H - 3], radius=14 * S, fill=(252, 250, 244), outline=(150, 150, 150),
                        width=2 * S // 2)
    return img, d


def face(suit, rank):
    img, d = card_base()
    col = RED if suit in (0, 2) else BLACK
    label = RANKS[rank - 1]
    font = ImageFont.truetype(FONT, 24 * S if label != "10" else 20 * S)
    # corner indices, the lower one turned round
    corner = Image.new("RGBA", (28 * S, 52 * S), (0, 0, 0, 0))
    cd = ImageDraw.Draw(corner)
    cd.text((14 * S, 2 * S), label, font=font, fill=col, anchor="mt")
    suit_shape(cd, suit, 14 * S, 38 * S, 16 * S, col)
    img.alpha_composite(corner, (4 * S, 6 * S))
    img.alpha_composite(corner.rotate(180), (W - 32 * S, H - 58 * S))
    if rank == 1:
        suit_shape(d, suit, W / 2, H / 2, 64 * S if suit != 1 else 78 * S, col)
    elif rank <= 10:
        x0, x1, y0, y1 = 52 * S, W - 52 * S, 36 * S, H - 36 * S
        for px, py in PIPS[rank]:
            suit_shape(d, suit, x0 + (x1 - x0) * px, y0 + (y1 - y0) * py, 24 * S, col)
    else:
        # A court: a framed panel with the rank's letter and a crown of suits.
        fx0, fy0, fx1, fy1 = 34 * S, 30 * S, W - 34 * S, H - 30 * S
        tint = (250, 226, 170) if rank == 13 else ((236, 214, 240) if rank == 12 else (212, 232, 246))
        d.rectangle([fx0, fy0, fx1, fy1], fill=tint, outline=col, width=3 * S)
        d.rectangle([fx0 + 5 * S, fy0 + 5 * S, fx1 - 5 * S, fy1 - 5 * S], outline=(200, 160, 60), width=2 * S)
        big = ImageFont.truetype(FONT, 70 * S)
        d.text((W / 2, H / 2 + 6 * S), label, font=big, fill=col, anchor="mm")
        # crown
        cx, cy = W / 2, fy0 + 26 * S
        pts = [(cx - 22 * S, cy + 8 * S), (cx - 22 * S, cy - 6 * S), (cx - 11 * S, cy + 2 * S), (cx, cy - 12 * S),
               (cx + 11 * S, cy + 2 * S), (cx + 22 * S, cy - 6 * S), (cx + 22 * S, cy + 8 * S)]
        if rank == 11:
            d.rectangle([cx - 18 * S, cy - 6 * S, cx + 18 * S, cy + 8 * S], fill=(200, 160, 60))
        else:
            d.polygon(pts, fill=(214, 170, 50))
        suit_shape(d, suit, W / 2, fy1 - 26 * S, 22 * S, col)
    return img.resize((CW, CH), Image.LANCZOS)


def back():
    img, d = card_base()
    d.rounded_rectangle([9 * S, 9 * S, W - 10 * S, H - 10 * S], radius=9 * S, fill=(122, 22, 34))
    step = 12 * S
    for i in range(-H, W + H, step):
        d.line([(i, 9 * S), (i + H, H + 9 * S)], fill=(150, 44, 56), width=2 * S)
        d.line([(i, H - 9 * S), (i + H, -H - 9 * S)], fill=(150, 44, 56), width=2 * S)
    # the lattice stays inside the inner frame
    mask = Image.new("L", (W, H), 0)
    ImageDraw.Draw(mask).rounded_rectangle([9 * S, 9 * S, W - 10 * S, H - 10 * S], radius=9 * S, fill=255)
    base, bd = card_base()
    bd.rounded_rectangle([9 * S, 9 * S, W - 10 * S, H - 10 * S], radius=9 * S, fill=(122, 22, 34))
    base.paste(img, (0, 0), mask)
    d = ImageDraw.Draw(base)
    d.rounded_rectangle([14 * S, 14 * S, W - 15 * S, H - 15 * S], radius=7 * S, outline=(230, 196, 120), width=2 * S)
    suit_shape(d, 0, W / 2, H / 2, 40 * S, (230, 196, 120))
    return base.resize((CW, CH), Image.LANCZOS)


def main():
    sheet = Image.new("RGBA", (13 * CW, 5 * CH), (0, 0, 0, 0))
    for suit in range(4):
        for rank in range(1, 14):
            sheet.alpha_composite(face(suit, rank), ((rank - 1) * CW, suit * CH))
    sheet.alpha_composite(back(), (0, 4 * CH))
    sheet.save(OUT, optimize=True)


if __name__ == "__main__":
    main()
