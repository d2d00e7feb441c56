#!/usr/bin/python3
"""Draws the card library's element pictures, card backs and sides, and writes
the standard deck settings files, into the resource folder.

    /usr/bin/python3 scripts/gen_card_elements.py [Resources]

Card textures are square but drawn on a 5.8 x 8.12 card, so every picture
that must keep its proportions is drawn on a canvas of the card's shape and
then scaled to the square texture (or pre-stretched where it fills a cell).
The court figures and ace pictures come from scripts/render_court_art.py at
build time.
"""
import math
import os
import sys

from PIL import Image, ImageDraw, ImageFilter, ImageFont

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "Resources")
ASPECT = 5.8 / 8.12  # card width / height as shown
SS = 4  # supersampling
SERIF_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf"
SANS_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
SERIF_CONDENSED = "/usr/share/fonts/truetype/dejavu/DejaVuSerifCondensed-Bold.ttf"


def path(*parts):
    p = os.path.join(OUT, *parts)
    os.makedirs(os.path.dirname(p), exist_ok=True)
    return p


# ---------------------------------------------------------------------------
# Suit shapes as polygons in a unit box (x, y in 0..1, y down).

def heart_poly(n=200):
    pts = []
    for i in range(n):
        t = 2 * math.pi * i / n
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        pts.append((x, -y))
    return normalise(pts)


def normalise(pts, margin=0.0):
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    x0, x1, y0, y1 = min(xs), max(xs), min(ys), max(ys)
    s = max(x1 - x0, y1 - y0)
    ox = (s - (x1 - x0)) / 2
    oy = (s - (y1 - y0)) / 2
    return [((p[0] - x0 + ox) / s, (p[1] - y0 + oy) / s) for p in pts]


def draw_suit(draw, suit, box, style):
    """Draws a suit pip filling box (x0, y0, x1, y1) in black."""
    x0, y0, x1, y1 = box
    w, h = x1 - x0, y1 - y0

    def tr(pts):
        return [(x0 + px * w, y0 + py * h) for px, py in pts]

    if suit == "h":
        draw.polygon(tr(heart_poly()), fill=(0, 0, 0, 255))
    elif suit == "d":
        bend = 0.06 if style == 1 else 0.0
        pts = []
        corners = [(0.5, 0.0), (0.9, 0.5), (0.5, 1.0), (0.1, 0.5)]
        for k in range(4):
            a, b = corners[k], corners[(k + 1) % 4]
            for i in range(20):
                t = i / 20
                x = a[0] + (b[0] - a[0]) * t
                y = a[1] + (b[1] - a[1]) * t
                # Sides bowed slightly inwards, as printed diamonds are.
                cx, cy = 0.5 - x, 0.5 - y
                k2 = bend * math.sin(math.pi * t)
                pts.append((x + cx * k2 * 2, y + cy * k2 * 2))
        draw.polygon(tr(pts), fill=(0, 0, 0, 255))
    elif suit == "s":
        hp = [(0.5 + (p[0] - 0.5) * 0.92, (1.0 - p[1] - 0.05) / 0.9 * 0.8) for p in heart_poly()]
        draw.polygon(tr(hp), fill=(0, 0, 0, 255))
        stem = [(0.5, 0.55), (0.36, 1.0), (0.64, 1.0)] if style == 1 else [(0.5, 0.55), (0.4, 1.0), (0.6, 1.0)]
        draw.polygon(tr(stem), fill=(0, 0, 0, 255))
    elif suit == "c":
        r = 0.22 if style == 1 else 0.235
        for cx, cy in ((0.5, 0.25), (0.26, 0.56), (0.74, 0.56)):
            draw.ellipse(tr([(cx - r, cy - r), (cx + r, cy + r)]), fill=(0, 0, 0, 255))
        draw.polygon(tr([(0.42, 0.45), (0.58, 0.45), (0.58, 0.62), (0.42, 0.62)]), fill=(0, 0, 0, 255))
        stem = [(0.5, 0.5), (0.36, 1.0), (0.64, 1.0)]
        draw.polygon(tr(stem), fill=(0, 0, 0, 255))


def suits_sheet(style, cell=256):
    """2 x 2 grid: hearts top left, spades top right, diamonds bottom right,
    clubs bottom left; black pips on transparent white."""
    big = cell * 2 * SS
    im = Image.new("RGBA", (big, big), (255, 255, 255, 0))
    d = ImageDraw.Draw(im)
    c = cell * SS
    # Pips are shown 0.91 as wide as their cell: drawn wider to stay round.
    margin_y = 0.08 * c
    widen = 1.0 / 0.91
    for suit, (cx, cy) in (("h", (0, 0)), ("s", (1, 0)), ("d", (1, 1)), ("c", (0, 1))):
        ph = c - 2 * margin_y
        pw = min(ph * widen, c - 4)
        x0 = cx * c + (c - pw) / 2
        y0 = cy * c + margin_y
        draw_suit(d, suit, (x0, y0, x0 + pw, y0 + ph), style)
    return im.resize((cell * 2, cell * 2), Image.LANCZOS)


def ranks_sheet(font_path, cell=128, condensed_ten=None):
    """4 x 4 grid: 2 3 4 5 / 6 7 8 9 / 10 J Q K / A; black on transparent."""
    im = Image.new("RGBA", (cell * 4, cell * 4), (255, 255, 255, 0))
    order = ["2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A"]
    # Letters are shown 0.83 as wide as their cell: drawn wider to compensate.
    widen = 1.0 / 0.83
    for i, text in enumerate(order):
        col, row = (i % 4, i // 4) if i < 12 else (0, 3)
        fp = condensed_ten if (text == "10" and condensed_ten) else font_path
        font = ImageFont.truetype(fp, 400)
        g = Image.new("L", (900, 600), 0)
        gd = ImageDraw.Draw(g)
        gd.text((50, 50), text, font=font, fill=255)
        bbox = g.getbbox()
        g = g.crop(bbox)
        box_h = cell * 0.86
        gw, gh = g.size
        w = gw * box_h / gh * widen
        if text == "10":
            w *= 0.88 if condensed_ten else 0.78
        w = min(w, cell * 0.96)
        g = g.resize((max(1, int(w)), int(box_h)), Image.LANCZOS)
        glyph = Image.new("RGBA", g.size, (0, 0, 0, 0))
        glyph.putalpha(g)
        x = col * cell + (cell - g.size[0]) // 2
        y = row * cell + (cell - g.size[1]) // 2
        im.alpha_composite(glyph, (x, y))
    return im


def rounded_alpha(size, rx, ry):
    big = size * SS
    m = Image.new("L", (big, big), 0)
    d = ImageDraw.Draw(m)
    rx, ry = rx * SS, ry * SS
    d.rectangle([rx, 0, big - rx - 1, big - 1], fill=255)
    d.rectangle([0, ry, big - 1, big - ry - 1], fill=255)
    for cx, cy in ((rx, ry), (big - rx - 1, ry), (rx, big - ry - 1), (big - rx - 1, big - ry - 1)):
        d.ellipse([cx - rx, cy - ry, cx + rx, cy + ry], fill=255)
    return m.resize((size, size), Image.LANCZOS)


def shape_picture(size=512, square=False):
    rx = 0 if square else 0.055 * size
    ry = 0 if square else 0.055 * size * ASPECT
    a = rounded_alpha(size, max(rx, 1), max(ry, 1)) if not square else Image.new("L", (size, size), 255)
    im = Image.new("RGBA", (size, size), (255, 255, 255, 0))
    im.putalpha(a)
    return im


def base_picture(size=512, colour=(255, 255, 255), edge=(196, 196, 190), grain=0):
    im = Image.new("RGB", (size, size), colour)
    if grain:
        noise = Image.effect_noise((size, size), grain).convert("L")
        im = Image.composite(Image.new("RGB", (size, size), tuple(max(0, c - 10) for c in colour)), im,
                             noise.point(lambda v: 40 if v > 150 else 0))
    # A fine grey edge inside the outline, as a printed card shows on felt.
    d = ImageDraw.Draw(im)
    rx, ry = 0.055 * size, 0.055 * size * ASPECT
    for inset in (0.5, 1.5):
        d.rounded_rectangle([inset, inset, size - 1 - inset, size - 1 - inset], radius=int(min(rx, ry)),
                            outline=edge, width=1)
    return im


# ---------------------------------------------------------------------------
# Ace pictures (our own drawings).

def laurel(d, cx, cy, r, leaf, width=1.0):
    """A wreath of leaves on a circle of radius r, open at the top."""
    for side in (-1, 1):
        for k in range(11):
            a = math.radians(100 + k * 15) if side < 0 else math.radians(80 - k * 15)
            px, py = cx + math.cos(a) * r, cy + math.sin(a) * r
            ta = a + side * math.pi / 2 + side * 0.5
            L, W = r * 0.2 * width, r * 0.075 * width
            pts = []
            for i in range(13):
                t = i / 12
                l, w = t * L, math.sin(math.pi * t) * W
                pts.append((px + math.cos(ta) * l - math.sin(ta) * w, py + math.sin(ta) * l + math.cos(ta) * w))
            for i in range(12, -1, -1):
                t = i / 12
                l, w = t * L, -math.sin(math.pi * t) * W
                pts.append((px + math.cos(ta) * l - math.sin(ta) * w, py + math.sin(ta) * l + math.cos(ta) * w))
            d.polygon(pts, fill=leaf)
    d.arc([cx - r, cy - r, cx + r, cy + r], 110, 70, fill=leaf, width=max(2, int(r * 0.02)))


def ace_of_spades():
    """The single ace picture: an engraved spade in a wreath with a ribbon.
    Drawn on the canvas shape it is shown in (0.755 wide to 1 high)."""
    W, H = 453 * SS // 2, 600 * SS // 2
    im = Image.new("RGBA", (W, H), (255, 255, 255, 0))
    d = ImageDraw.Draw(im)
    cx, cy = W / 2, H * 0.45
    gold, green, black = (176, 132, 40, 255), (40, 96, 52, 255), (12, 12, 16, 255)
    laurel(d, cx, cy, W * 0.44, green, 1.1)
    d.ellipse([cx - W * 0.36, cy - W * 0.36, cx + W * 0.36, cy + W * 0.36], outline=gold, width=SS * 3)
    d.ellipse([cx - W * 0.33, cy - W * 0.33, cx + W * 0.33, cy + W * 0.33], outline=gold, width=SS)
    s = W * 0.5
    draw_suit(d, "s", (cx - s / 2, cy - s * 0.55, cx + s / 2, cy + s * 0.45), 1)
    # An engraved line inside the spade.
    inner = Image.new("RGBA", im.size, (0, 0, 0, 0))
    di = ImageDraw.Draw(inner)
    s2 = s * 0.78
    draw_suit(di, "s", (cx - s2 / 2, cy - s2 * 0.5, cx + s2 / 2, cy + s2 * 0.4), 1)
    edge = inner.filter(ImageFilter.FIND_EDGES).split()[3].point(lambda v: 255 if v > 40 else 0)
    edge = edge.filter(ImageFilter.MaxFilter(5))
    im.paste((240, 230, 200, 255), (0, 0), edge)
    # The ribbon with the maker's name.
    ry = H * 0.86
    d.polygon([(W * 0.1, ry - H * 0.045), (W * 0.9, ry - H * 0.045), (W * 0.95, ry), (W * 0.9, ry + H * 0.045),
               (W * 0.1, ry + H * 0.045), (W * 0.05, ry)], fill=(150, 24, 36, 255), outline=gold)
    font = ImageFont.truetype(SERIF_BOLD, int(H * 0.05))
    text = "FERNHOLLOW"
    tw = d.textlength(text, font=font)
    d.text((cx - tw / 2, ry - H * 0.032), text, font=font, fill=(250, 236, 200, 255))
    return im.resize((453, 600), Image.LANCZOS)


def four_aces():
    """Four ace frames in a 2 x 2 grid (hearts top left, spades top right,
    diamonds bottom right, clubs bottom left); the centre pip is drawn over
    each, shifted per suit, so each wreath sits where its pip lands."""
    cw, chh = 332, 600
    grid = Image.new("RGBA", (cw * 2, chh * 2), (255, 255, 255, 0))
    centres = {"h": 0.3875, "s": 0.575, "d": 0.5, "c": 0.575}
    for suit, (gx, gy) in (("h", (0, 0)), ("s", (1, 0)), ("d", (1, 1)), ("c", (0, 1))):
        cell = Image.new("RGBA", (cw * SS, chh * SS), (255, 255, 255, 0))
        d = ImageDraw.Draw(cell)
        cx, cy = cw * SS / 2, chh * SS * centres[suit]
        r = cw * SS * 0.4
        laurel(d, cx, cy, r, (40, 96, 52, 255), 1.0)
        d.ellipse([cx - r * 0.8, cy - r * 0.8, cx + r * 0.8, cy + r * 0.8], outline=(176, 132, 40, 255), width=SS * 2)
        grid.alpha_composite(cell.resize((cw, chh), Image.LANCZOS), (gx * cw, gy * chh))
    return grid


# ---------------------------------------------------------------------------
# Card backs: drawn on a card-shaped canvas, then squeezed to the texture.

BW, BH = 512, int(512 / ASPECT)


def back_canvas(border=(250, 250, 248)):
    im = Image.new("RGB", (BW * 2, BH * 2), border)
    return im, ImageDraw.Draw(im)


def inner_box(margin=0.07):
    m = int(BW * 2 * margin)
    return (m, m, BW * 2 - m, BH * 2 - m)


def finish_back(im, frame=None):
    if frame:
        d = ImageDraw.Draw(im)
        x0, y0, x1, y1 = inner_box()
        d.rectangle([x0, y0, x1, y1], outline=frame, width=6)
    return im.resize((512, 512), Image.LANCZOS)


def lattice_back(bg, line, step=40, width=3, margin=0.07, frame=None, dots=None):
    im, d = back_canvas()
    x0, y0, x1, y1 = inner_box(margin)
    pat = Image.new("RGB", (x1 - x0, y1 - y0), bg)
    pd = ImageDraw.Draw(pat)
    W, H = pat.size
    for k in range(-H, W + H, step):
        pd.line([(k, 0), (k + H, H)], fill=line, width=width)
        pd.line([(k, H), (k + H, 0)], fill=line, width=width)
    if dots:
        for yy in range(0, H + step, step):
            for xx in range(0, W + step, step):
                ox = (step // 2) if (yy // step) % 2 == 0 else 0
                pd.ellipse([xx + ox - 5, yy - 5, xx + ox + 5, yy + 5], fill=dots)
    im.paste(pat, (x0, y0))
    return finish_back(im, frame or line)


def checks_back(c1, c2, step=48):
    im, d = back_canvas()
    x0, y0, x1, y1 = inner_box()
    for j, y in enumerate(range(y0, y1, step)):
        for i, x in enumerate(range(x0, x1, step)):
            d.rectangle([x, y, min(x + step, x1) - 1, min(y + step, y1) - 1], fill=c1 if (i + j) % 2 else c2)
    return finish_back(im, c1)


def motif_back(bg, motif, step=90, frame=None, stagger=True):
    im, d = back_canvas()
    x0, y0, x1, y1 = inner_box()
    pat = Image.new("RGB", (x1 - x0, y1 - y0), bg)
    pd = ImageDraw.Draw(pat)
    W, H = pat.size
    for j, y in enumerate(range(-step, H + step, step)):
        for i, x in enumerate(range(-step, W + step, step)):
            ox = step // 2 if (stagger and j % 2) else 0
            motif(pd, x + ox + step / 2, y + step / 2, step)
    im.paste(pat, (x0, y0))
    return finish_back(im, frame)


def m_heart(colour):
    def f(d, cx, cy, s):
        r = s * 0.3
        pts = [(cx + (px - 0.5) * 2 * r, cy + (py - 0.5) * 2 * r) for px, py in heart_poly(60)]
        d.polygon(pts, fill=colour)
    return f


def m_flower(petal, centre, n=6):
    def f(d, cx, cy, s):
        r = s * 0.16
        for k in range(n):
            a = 2 * math.pi * k / n
            px, py = cx + math.cos(a) * r * 1.3, cy + math.sin(a) * r * 1.3
            d.ellipse([px - r, py - r, px + r, py + r], fill=petal)
        d.ellipse([cx - r * 0.8, cy - r * 0.8, cx + r * 0.8, cy + r * 0.8], fill=centre)
    return f


def m_star(colour):
    def f(d, cx, cy, s):
        import random
        rnd = random.Random(int(cx * 13 + cy * 7))
        for _ in range(3):
            x = cx + rnd.uniform(-s / 2, s / 2)
            y = cy + rnd.uniform(-s / 2, s / 2)
            r = rnd.uniform(1.5, 5)
            d.ellipse([x - r, y - r, x + r, y + r], fill=colour)
    return f


def m_petals(colour):
    def f(d, cx, cy, s):
        r = s * 0.36
        for k in range(4):
            a = math.pi / 2 * k + math.pi / 4
            pts = []
            for i in range(21):
                t = i / 20
                w = math.sin(math.pi * t) * r * 0.35
                l = t * r
                pts.append((cx + math.cos(a) * l - math.sin(a) * w, cy + math.sin(a) * l + math.cos(a) * w))
            for i in range(20, -1, -1):
                t = i / 20
                w = -math.sin(math.pi * t) * r * 0.35
                l = t * r
                pts.append((cx + math.cos(a) * l - math.sin(a) * w, cy + math.sin(a) * l + math.cos(a) * w))
            d.polygon(pts, fill=colour)
    return f


def m_fern(colour):
    def f(d, cx, cy, s):
        L = s * 0.42
        d.line([(cx, cy + L), (cx, cy - L)], fill=colour, width=4)
        for i in range(1, 8):
            t = i / 8
            y = cy + L - 2 * L * t
            w = s * 0.3 * (1 - t * 0.8)
            d.line([(cx, y), (cx - w, y - w * 0.5)], fill=colour, width=3)
            d.line([(cx, y), (cx + w, y - w * 0.5)], fill=colour, width=3)
    return f


def m_banana(colour, edge, bg):
    def f(d, cx, cy, s):
        r = s * 0.38
        d.ellipse([cx - r, cy - r, cx + r, cy + r], fill=colour, outline=edge, width=3)
        d.ellipse([cx - r * 0.95, cy - r * 1.35, cx + r * 0.95, cy + r * 0.45], fill=bg)
    return f


def m_spikes(colour):
    def f(d, cx, cy, s):
        r0, r1 = s * 0.08, s * 0.38
        for k in range(16):
            a = 2 * math.pi * k / 16
            d.line([(cx + math.cos(a) * r0, cy + math.sin(a) * r0), (cx + math.cos(a) * r1, cy + math.sin(a) * r1)],
                   fill=colour, width=4)
    return f


def m_bones(colour):
    def f(d, cx, cy, s):
        r = s * 0.3
        d.line([(cx - r, cy - r), (cx + r, cy + r)], fill=colour, width=8)
        d.line([(cx - r, cy + r), (cx + r, cy - r)], fill=colour, width=8)
        for px, py in ((cx - r, cy - r), (cx + r, cy + r), (cx - r, cy + r), (cx + r, cy - r)):
            d.ellipse([px - 7, py - 7, px + 7, py + 7], fill=colour)
    return f


def m_tassel(colour):
    def f(d, cx, cy, s):
        d.ellipse([cx - 8, cy - s * 0.35, cx + 8, cy - s * 0.35 + 16], fill=colour)
        for k in range(-3, 4):
            d.line([(cx, cy - s * 0.3), (cx + k * 5, cy + s * 0.3)], fill=colour, width=2)
    return f


def m_folk(c1, c2):
    def f(d, cx, cy, s):
        r = s * 0.34
        d.ellipse([cx - r, cy - r, cx + r, cy + r], outline=c1, width=5)
        d.ellipse([cx - r * 0.5, cy - r * 0.5, cx + r * 0.5, cy + r * 0.5], fill=c2)
        for k in range(8):
            a = 2 * math.pi * k / 8
            px, py = cx + math.cos(a) * r * 0.78, cy + math.sin(a) * r * 0.78
            d.ellipse([px - 5, py - 5, px + 5, py + 5], fill=c1)
    return f


def tartan_back():
    im, d = back_canvas()
    x0, y0, x1, y1 = inner_box()
    pat = Image.new("RGB", (x1 - x0, y1 - y0), (24, 84, 48))
    pd = ImageDraw.Draw(pat, "RGBA")
    W, H = pat.size
    for k in range(0, max(W, H), 96):
        for off, col, wd in ((0, (10, 40, 80, 150), 36), (48, (160, 30, 30, 120), 10), (70, (230, 200, 80, 110), 4)):
            pd.rectangle([k + off, 0, k + off + wd, H], fill=col)
            pd.rectangle([0, k + off, W, k + off + wd], fill=col)
    im.paste(pat, (x0, y0))
    return finish_back(im, (24, 84, 48))


def classic_back():
    im, d = back_canvas()
    x0, y0, x1, y1 = inner_box()
    d.rectangle([x0, y0, x1, y1], fill=(22, 34, 88))
    for inset, col, wd in ((14, (230, 220, 180), 4), (28, (230, 220, 180), 2)):
        d.rectangle([x0 + inset, y0 + inset, x1 - inset, y1 - inset], outline=col, width=wd)
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    for k in range(24):
        a = 2 * math.pi * k / 24
        d.line([(cx, cy), (cx + math.cos(a) * 220, cy + math.sin(a) * 220)], fill=(60, 80, 150), width=3)
    d.ellipse([cx - 150, cy - 150, cx + 150, cy + 150], outline=(230, 220, 180), width=6)
    d.ellipse([cx - 90, cy - 90, cx + 90, cy + 90], fill=(150, 30, 40), outline=(230, 220, 180), width=4)
    pts = [(cx + (px - 0.5) * 110, cy + (py - 0.5) * 110) for px, py in heart_poly(60)]
    d.polygon(pts, fill=(240, 230, 200))
    return finish_back(im)


def make_backs():
    gold = (212, 175, 55)
    backs = {
        "Back Indo Black": lattice_back((20, 20, 22), gold, step=44, width=3, dots=gold),
        "Back Indo Red": lattice_back((140, 20, 28), gold, step=44, width=3, dots=gold),
        "Back Red 1": lattice_back((178, 28, 36), (236, 200, 200), step=18, width=2, frame=(178, 28, 36)),
        "Back Red 5": motif_back((170, 26, 34), m_petals((220, 120, 120)), step=80, frame=(170, 26, 34)),
        "Back Ostwyn": tartan_back(),
        "Back Polish": motif_back((232, 226, 210), m_folk((180, 30, 40), (30, 70, 150)), step=110,
                                  frame=(180, 30, 40)),
        "Back Hearts": motif_back((250, 214, 220), m_heart((200, 30, 50)), step=72, frame=(200, 30, 50)),
        "Back Blue": lattice_back((30, 46, 120), (210, 220, 245), step=18, width=2, frame=(30, 46, 120)),
        "Back Hedgehog": motif_back((120, 84, 50), m_spikes((60, 40, 22)), step=70, frame=(90, 60, 34)),
        "Back Skeleton": motif_back((28, 28, 32), m_bones((226, 222, 210)), step=96, frame=(226, 222, 210)),
        "Back Bananas": motif_back((250, 236, 150), m_banana((240, 200, 40), (150, 110, 20), (250, 236, 150)), step=100,
                                   frame=(150, 110, 20)),
        "Back Gold Petals": motif_back((110, 16, 30), m_petals(gold), step=90, frame=gold),
        "Back Tamsel": motif_back((20, 110, 110), m_tassel((240, 200, 120)), step=70, frame=(240, 200, 120)),
        "Back Space": motif_back((8, 12, 40), m_star((240, 240, 255)), step=60, frame=(90, 100, 180)),
        "Back Classic": classic_back(),
        "Back Fernhollow": motif_back((28, 72, 40), m_fern((150, 200, 120)), step=90, frame=(150, 200, 120)),
        "Back Flowers": motif_back((240, 230, 200), m_flower((200, 80, 110), (240, 190, 40)), step=80,
                                   frame=(200, 80, 110)),
        "Back White Flowers": motif_back((40, 70, 140), m_flower((250, 250, 250), (240, 200, 60)), step=80,
                                         frame=(250, 250, 250)),
        "Back Red Squares": checks_back((176, 30, 36), (226, 90, 90)),
        "Back Blue Squares": checks_back((30, 50, 130), (90, 120, 200)),
    }
    for name, im in backs.items():
        im.save(path(name + ".jpg"), quality=90)
    # The overlay: a faint sheen from the top left corner.
    ov = Image.new("RGBA", (256, 256), (255, 255, 255, 0))
    px = ov.load()
    for y in range(256):
        for x in range(256):
            t = max(0.0, 1.0 - (x + y) / 300.0)
            px[x, y] = (255, 255, 255, int(46 * t * t))
    ov.save(path("Back Overlay.png"))


def make_sides():
    for name, tint in (("Side Dark Gray", (70, 70, 74)), ("Side Dark Red", (110, 30, 36)),
                       ("Side Dark Gray 2", (96, 96, 100)), ("Side Dark Blue 2", (36, 50, 110))):
        im = Image.new("RGB", (256, 256), (236, 234, 226))
        d = ImageDraw.Draw(im)
        rows = 32
        for i in range(rows):
            y = i * 256 / rows
            d.line([(0, y), (256, y)], fill=tint, width=2)
            d.line([(0, y + 3), (256, y + 3)], fill=(210, 208, 200), width=1)
        im.save(path(name + ".png"))


# ---------------------------------------------------------------------------
# The side model of a pile: the walls of a card-shaped prism, 200 x 200
# units across (the loader scales it to the card) and 100 units high (scaled
# to the pile's height), textured with the deck side picture.

def deck_side_model():
    rx, ry, seg = 11.0, 7.8, 4
    half = 100.0
    corners = [(half - rx, half - ry, 0), (-half + rx, half - ry, 90), (-half + rx, -half + ry, 180),
               (half - rx, -half + ry, 270)]
    pts = []
    for cx, cy, a0 in corners:
        for k in range(seg + 1):
            a = math.radians(a0 + 90.0 * k / seg)
            pts.append((cx + rx * math.cos(a), cy + ry * math.sin(a)))
    pts.append(pts[0])
    lengths = [0.0]
    for i in range(1, len(pts)):
        lengths.append(lengths[-1] + math.dist(pts[i - 1], pts[i]))
    total = lengths[-1]
    verts, uvs, faces, normals = [], [], [], []
    for i in range(len(pts) - 1):
        (x0, y0), (x1, y1) = pts[i], pts[i + 1]
        u0, u1 = lengths[i] / total * 4, lengths[i + 1] / total * 4
        base = len(verts)
        verts += [(x0, y0, 0.0), (x1, y1, 0.0), (x1, y1, 100.0), (x0, y0, 100.0)]
        uvs += [(u0, 1.0), (u1, 1.0), (u1, 0.0), (u0, 0.0)]
        faces += [(base, base + 1, base + 2), (base, base + 2, base + 3)]
        nx, ny = (y1 - y0), -(x1 - x0)
        n = math.hypot(nx, ny) or 1.0
        normals.append((nx / n, ny / n, 0.0))
    out = ["xof 0302txt 0064", "Material DeckSideMaterial {", "1.000000;1.000000;1.000000;1.000000;;",
           "0.000000;", "0.000000;0.000000;0.000000;;", "0.000000;0.000000;0.000000;;",
           "TextureFilename {", '"DeckSide.bmp";', "}", "}", "Mesh {", "%d;" % len(verts)]
    for i, (x, y, z) in enumerate(verts):
        out.append("%.4f;%.4f;%.4f;%s" % (x, y, z, ";" if i == len(verts) - 1 else ","))
    out.append("%d;" % len(faces))
    for i, f in enumerate(faces):
        out.append("3;%d,%d,%d;%s" % (f[0], f[1], f[2], ";" if i == len(faces) - 1 else ","))
    out += ["MeshNormals {", "%d;" % len(normals)]
    for i, (x, y, z) in enumerate(normals):
        out.append("%.5f;%.5f;%.5f;%s" % (x, y, z, ";" if i == len(normals) - 1 else ","))
    out.append("%d;" % len(faces))
    for i in range(len(faces)):
        n = i // 2
        out.append("3;%d,%d,%d;%s" % (n, n, n, ";" if i == len(faces) - 1 else ","))
    out.append("}")
    out += ["MeshMaterialList {", "1;", "%d;" % len(faces)]
    for i in range(len(faces)):
        out.append("0%s" % (";;" if i == len(faces) - 1 else ","))
    out += ["{ DeckSideMaterial }", "}"]
    out += ["MeshTextureCoords {", "%d;" % len(uvs)]
    for i, (u, v) in enumerate(uvs):
        out.append("%.5f;%.5f;%s" % (u, v, ";" if i == len(uvs) - 1 else ","))
    out += ["}", "}", ""]
    with open(path("DeckSide4.x"), "w", newline="\n") as f:
        f.write("\n".join(out))


# ---------------------------------------------------------------------------
# Decks

KEY_ORDER = [
    "MCG_FADE_LEVEL", "MCG_USE_BASE_COL", "MCG_BASE_COL", "MCG_COURT_CARDS_MIRRORED", "MCG_COURT_CARDS_WIDTH",
    "MCG_COURT_CARDS_HEIGHT", "MCG_COURT_CARDS_X", "MCG_COURT_CARDS_Y", "MCG_COURT_CARDS_TRANS",
    "MCG_ADD_PIPS_TO_COURT_CARDS", "MCG_COURT_PIPS_X", "MCG_COURT_PIPS_Y", "MCG_COURT_PIPS_W", "MCG_COURT_PIPS_H",
    "MCG_NUM_ACES_PICS", "MCG_ADD_ACES_CENTER_PIP", "MCG_HEARTS_COL", "MCG_SPADES_COL", "MCG_DIAMONDS_COL",
    "MCG_CLUBS_COL", "MCG_SUITS_TRANS", "MCG_SUITS_NO_COLOURS", "MCG_RANKS_ON", "MCG_RANK_X", "MCG_RANK_Y",
    "MCG_RANK_W", "MCG_RANK_H", "MCG_RANK_TRANS", "MCG_MAIN_PIPS_ON", "MCG_MAIN_PIP_W", "MCG_MAIN_PIP_H",
    "MCG_MAIN_PIPS_W", "MCG_MAIN_PIPS_H", "MCG_MAIN_PIPS_X", "MCG_MAIN_PIPS_Y", "MCG_SIDE_PIPS_ON",
    "MCG_SIDE_PIPS_X", "MCG_SIDE_PIPS_Y", "MCG_SIDE_PIPS_W", "MCG_SIDE_PIPS_H", "DG_BASE_TYPE", "DG_SUITS_TYPE",
    "DG_RANKS_TYPE", "DG_ACES_TYPE", "DG_KINGS_TYPE", "DG_QUEENS_TYPE", "DG_JACKS_TYPE", "DG_DEFAULT_SHAPE_STR",
    "DG_DEFAULT_BASE_STR", "DG_DEFAULT_SUITS_STR", "DG_DEFAULT_RANKS_STR", "DG_DEFAULT_ACES_STR",
    "DG_DEFAULT_JACKS_STR", "DG_DEFAULT_QUEENS_STR", "DG_DEFAULT_KINGS_STR", "DG_ACES_HAVE_CENTER_PIP"]

FLOATS = {"MCG_FADE_LEVEL", "MCG_COURT_CARDS_WIDTH", "MCG_COURT_CARDS_HEIGHT", "MCG_COURT_CARDS_X",
          "MCG_COURT_CARDS_Y", "MCG_COURT_PIPS_X", "MCG_COURT_PIPS_Y", "MCG_COURT_PIPS_W", "MCG_COURT_PIPS_H",
          "MCG_RANK_X", "MCG_RANK_Y", "MCG_RANK_W", "MCG_RANK_H", "MCG_MAIN_PIP_W", "MCG_MAIN_PIP_H",
          "MCG_MAIN_PIPS_W", "MCG_MAIN_PIPS_H", "MCG_MAIN_PIPS_X", "MCG_MAIN_PIPS_Y", "MCG_SIDE_PIPS_X",
          "MCG_SIDE_PIPS_Y", "MCG_SIDE_PIPS_W", "MCG_SIDE_PIPS_H"}

DEFAULTS = {
    "MCG_FADE_LEVEL": 0.0, "MCG_USE_BASE_COL": 0, "MCG_BASE_COL": (1, 1, 1), "MCG_COURT_CARDS_MIRRORED": 0,
    "MCG_COURT_CARDS_WIDTH": 0.5, "MCG_COURT_CARDS_HEIGHT": 0.742, "MCG_COURT_CARDS_X": 0.0,
    "MCG_COURT_CARDS_Y": 0.0, "MCG_COURT_CARDS_TRANS": 0, "MCG_ADD_PIPS_TO_COURT_CARDS": 1,
    "MCG_COURT_PIPS_X": 0.1, "MCG_COURT_PIPS_Y": 0.1, "MCG_COURT_PIPS_W": 1.0, "MCG_COURT_PIPS_H": 1.0,
    "MCG_NUM_ACES_PICS": 0, "MCG_ADD_ACES_CENTER_PIP": 0, "MCG_HEARTS_COL": (1, 0.3, 0.2),
    "MCG_SPADES_COL": (0.1, 0.13, 0.13), "MCG_DIAMONDS_COL": (0.23, 0.45, 0.16), "MCG_CLUBS_COL": (0.2, 0.24, 0.43),
    "MCG_SUITS_TRANS": 0, "MCG_SUITS_NO_COLOURS": 0, "MCG_RANKS_ON": 1, "MCG_RANK_X": 0.1, "MCG_RANK_Y": 0.05,
    "MCG_RANK_W": 1.0, "MCG_RANK_H": 1.0, "MCG_RANK_TRANS": 0, "MCG_MAIN_PIPS_ON": 1, "MCG_MAIN_PIP_W": 1.0,
    "MCG_MAIN_PIP_H": 1.0, "MCG_MAIN_PIPS_W": 0.85, "MCG_MAIN_PIPS_H": 1.0, "MCG_MAIN_PIPS_X": 0.0,
    "MCG_MAIN_PIPS_Y": 0.0, "MCG_SIDE_PIPS_ON": 2, "MCG_SIDE_PIPS_X": 0.16, "MCG_SIDE_PIPS_Y": 0.15,
    "MCG_SIDE_PIPS_W": 1.0, "MCG_SIDE_PIPS_H": 1.0, "DG_BASE_TYPE": 0, "DG_SUITS_TYPE": 0, "DG_RANKS_TYPE": 0,
    "DG_ACES_TYPE": 0, "DG_KINGS_TYPE": 0, "DG_QUEENS_TYPE": 0, "DG_JACKS_TYPE": 0,
    "DG_DEFAULT_SHAPE_STR": "Normal", "DG_DEFAULT_BASE_STR": "Plain", "DG_DEFAULT_SUITS_STR": "Type 1",
    "DG_DEFAULT_RANKS_STR": "Type 1", "DG_DEFAULT_ACES_STR": "Use Suits", "DG_DEFAULT_JACKS_STR": "None",
    "DG_DEFAULT_QUEENS_STR": "None", "DG_DEFAULT_KINGS_STR": "None", "DG_ACES_HAVE_CENTER_PIP": 0}


def fmt(key, v):
    if isinstance(v, tuple):
        return " ".join("%.5f" % c for c in v)
    if key in FLOATS:
        return "%.5f" % v
    return str(v)


def write_deck(file, values):
    vals = dict(DEFAULTS)
    vals.update(values)
    assert len(KEY_ORDER) == 56
    with open(file, "wb") as f:
        for k in KEY_ORDER:
            f.write(("%s: %s\r\n" % (k, fmt(k, vals[k]))).encode("latin-1"))


# A face layout that suits the pictures: pips slightly smaller than the
# defaults, courts in the proportions of the figures.
COMMON = {
    "MCG_COURT_CARDS_WIDTH": 0.62, "MCG_COURT_CARDS_HEIGHT": 0.80, "MCG_COURT_PIPS_X": 0.1,
    "MCG_ADD_PIPS_TO_COURT_CARDS": 0, "MCG_MAIN_PIP_W": 0.92, "MCG_MAIN_PIP_H": 0.92,
    "MCG_MAIN_PIPS_W": 0.9, "MCG_MAIN_PIPS_H": 0.96, "MCG_HEARTS_COL": (0.82, 0.08, 0.12),
    "MCG_SPADES_COL": (0.08, 0.08, 0.1), "MCG_DIAMONDS_COL": (0.12, 0.45, 0.2), "MCG_CLUBS_COL": (0.12, 0.22, 0.55),
    # The corner index (rank letter and suit pip) is what shows of a card in
    # the fanned hand: large enough that clubs and spades are told apart at
    # the table's default camera. Letter and pip keep a margin from the card's
    # edge: the generator cuts what would fall outside the card to its edge.
    "MCG_RANK_W": 1.0, "MCG_RANK_H": 1.0, "MCG_RANK_X": 0.09, "MCG_RANK_Y": 0.045, "MCG_SIDE_PIPS_W": 1.2,
    "MCG_SIDE_PIPS_H": 1.2, "MCG_SIDE_PIPS_X": 0.17, "MCG_SIDE_PIPS_Y": 0.15,
    "DG_DEFAULT_JACKS_STR": "Classic", "DG_DEFAULT_QUEENS_STR": "Classic", "DG_DEFAULT_KINGS_STR": "Classic",
}


def make_decks():
    d = os.path.join(OUT, "Deck Settings")
    os.makedirs(d, exist_ok=True)
    classic = dict(COMMON)
    classic.update({"DG_DEFAULT_ACES_STR": "English 2"})
    write_deck(os.path.join(d, "Classic.dat"), classic)
    fern = dict(COMMON)
    fern.update({"DG_DEFAULT_BASE_STR": "Ivory", "DG_DEFAULT_ACES_STR": "Fernhollow",
                 "DG_ACES_HAVE_CENTER_PIP": 1})
    write_deck(os.path.join(d, "Fernhollow.dat"), fern)
    large = dict(COMMON)
    large.update({"DG_DEFAULT_RANKS_STR": "Type 2", "DG_DEFAULT_SUITS_STR": "Type 2", "MCG_RANK_W": 1.2,
                  "MCG_RANK_H": 1.2, "MCG_RANK_X": 0.12, "MCG_RANK_Y": 0.072, "MCG_SIDE_PIPS_W": 1.45,
                  "MCG_SIDE_PIPS_H": 1.45, "MCG_SIDE_PIPS_X": 0.22, "MCG_SIDE_PIPS_Y": 0.225,
                  "DG_ACES_HAVE_CENTER_PIP": 1})
    write_deck(os.path.join(d, "Large Index.dat"), large)
    return classic


def make_empty(classic):
    e = os.path.join(OUT, "Elements", "Element Empty")
    os.makedirs(e, exist_ok=True)
    # A new deck has its own base, suits and ranks to edit, and starts with
    # the standard court figures: its court pictures are blank frames to paint
    # into, which the player chooses with the court type.
    own = dict(classic)
    own.update({"DG_BASE_TYPE": 1, "DG_SUITS_TYPE": 1, "DG_RANKS_TYPE": 1, "DG_ACES_TYPE": 0,
                "DG_KINGS_TYPE": 0, "DG_QUEENS_TYPE": 0, "DG_JACKS_TYPE": 0, "DG_DEFAULT_ACES_STR": "Use Suits"})
    write_deck(os.path.join(e, "Settings.dat"), own)

    def on_white(im):
        bg = Image.new("RGB", im.size, (255, 255, 255))
        bg.paste(im, (0, 0), im)
        return bg

    base_picture(512, edge=(210, 210, 205)).save(os.path.join(e, "Base.jpg"), quality=92)
    on_white(suits_sheet(1)).save(os.path.join(e, "Suits.jpg"), quality=92)
    on_white(ranks_sheet(SERIF_BOLD, condensed_ten=SERIF_CONDENSED)).save(os.path.join(e, "Ranks.jpg"), quality=92)
    Image.new("RGB", (256, 256), (255, 255, 255)).save(os.path.join(e, "Aces.jpg"), quality=92)
    # Court templates: four framed cells to paint figures into.
    for name in ("Kings", "Queens", "Jacks"):
        im = Image.new("RGB", (512, 744), (255, 255, 255))
        d = ImageDraw.Draw(im)
        for cx in (0, 256):
            for cy in (0, 372):
                d.rectangle([cx + 8, cy + 8, cx + 247, cy + 363], outline=(150, 150, 150), width=3)
        im.save(os.path.join(e, name + ".jpg"), quality=92)


def main():
    el = os.path.join(OUT, "Elements")
    shape = shape_picture()
    shape.save(path("Elements", "Element Shapes", "Normal Shape.png"))
    shape_picture(square=True).save(path("Elements", "Element Shapes", "Print Shape.png"))
    base_picture().save(path("Elements", "Element Bases", "Plain Base.png"))
    base_picture(colour=(252, 248, 236), edge=(200, 192, 172)).save(path("Elements", "Element Bases", "Ivory Base.png"))
    Image.new("RGB", (64, 64), (255, 255, 255)).save(path("Elements", "Element Bases", "Print Base.png"))
    Image.new("RGB", (64, 64), (255, 255, 255)).save(path("Elements", "Element Bases", "Print2 Base.png"))
    suits_sheet(1).save(path("Elements", "Element Suits", "Type 1 Suits.png"))
    suits_sheet(2).save(path("Elements", "Element Suits", "Type 2 Suits.png"))
    ranks_sheet(SERIF_BOLD, condensed_ten=SERIF_CONDENSED).save(path("Elements", "Element Ranks", "Type 1 Ranks.png"))
    ranks_sheet(SANS_BOLD).save(path("Elements", "Element Ranks", "Type 2 Ranks.png"))
    ace_of_spades().save(path("Elements", "Element Aces", "English 2 Aces.png"))
    four_aces().save(path("Elements", "Element Aces", "Fernhollow Aces.png"))
    os.makedirs(os.path.join(el, "Element Courts"), exist_ok=True)
    make_backs()
    make_sides()
    deck_side_model()
    classic = make_decks()
    make_empty(classic)


if __name__ == "__main__":
    main()
