#!/usr/bin/python3
"""Paints the pictures of the other-games screen into Resources/: one or two
pictures for each of the maker's other products the desktop list shows (all
of them fictional Fernhollow games):

  AdSpades1/2.jpg     a fan of spades; a trick on the table
  AdCribbage1/2.jpg   the pegging board; a counted hand
  AdBackgammon.jpg    the board in play (one picture, shown centred)
  AdPatience1/2.jpg   a Klondike tableau; foundations being built
  AdDominoes1/2.jpg   a line of play; a hand of tiles
  AdTiles.png         a pyramid of carved tiles on a clear ground (alpha)
  AdEuchre1/2.jpg     the bowers and a hand; the five-point score cards
  AdDraughts1/2.jpg   the board mid-game; a crowned king
  AdRummy1/2.jpg      melds laid down; a hand and the discard pile
  AdBridge1/2.jpg     the bidding; the dummy laid out by suit
  AdCollection1/2.jpg a table of all the games; the game boxes

Square pictures are 384 x 384, the single centred ones 480 x 360; each is
painted twice as large and scaled down for smooth edges.

Usage: scripts/gen_game_ads.py [output folder]
"""
import math
import os
import random
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

SS = 2
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BOLD = ["/usr/share/fonts/truetype/ttf-bitstream-vera/VeraBd.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"]
SERIF = ["/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf"] + BOLD

RED = (196, 28, 36)
BLACK = (24, 24, 28)
CREAM = (250, 246, 236)
GOLD = (222, 178, 74)


def font(size, names=BOLD):
    for f in names:
        if os.path.exists(f):
            return ImageFont.truetype(f, int(size))
    sys.exit("no bold font found (install ttf-bitstream-vera or fonts-dejavu-core)")


# ---------------------------------------------------------------- grounds

def noise(w, h, scale, seed):
    """Smooth value noise in 0..1, as a float array of h x w."""
    rng = np.random.default_rng(seed)
    gw, gh = max(2, w // scale + 2), max(2, h // scale + 2)
    grid = rng.random((gh, gw))
    img = Image.fromarray((grid * 255).astype(np.uint8)).resize((w, h), Image.BICUBIC)
    return np.asarray(img, dtype=np.float32) / 255.0


def felt(w, h, colour, seed=1):
    base = np.array(colour, dtype=np.float32)
    n = noise(w, h, 6, seed) * 0.5 + noise(w, h, 40, seed + 1) * 0.5
    yy, xx = np.mgrid[0:h, 0:w]
    d = np.sqrt(((xx - w / 2) / (w / 2)) ** 2 + ((yy - h / 2) / (h / 2)) ** 2)
    shade = (1.08 - 0.35 * np.clip(d, 0, 1.4) ** 2) * (0.9 + 0.2 * n)
    rgb = np.clip(base[None, None, :] * shade[:, :, None], 0, 255).astype(np.uint8)
    return Image.fromarray(rgb, "RGB").convert("RGBA")


def wood(w, h, colour=(120, 74, 40), seed=3, vertical=False):
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    along = yy if not vertical else xx
    across = xx if not vertical else yy
    n = noise(w, h, 60, seed)
    rings = 0.5 + 0.5 * np.sin(along * 0.06 + n * 2.2 + np.sin(across * 0.004) * 1.5)
    grain = noise(w, h, 3, seed + 7)
    shade = 0.72 + 0.22 * rings + 0.12 * grain
    rgb = np.clip(np.array(colour, dtype=np.float32)[None, None, :] * shade[:, :, None], 0, 255).astype(np.uint8)
    return Image.fromarray(rgb, "RGB").convert("RGBA")


def shadow(img, box, radius, offset=(6, 8), opacity=110, blur=10):
    """A soft shadow under a rounded box on img."""
    layer = Image.new("RGBA", img.size, (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    x0, y0, x1, y1 = box
    d.rounded_rectangle((x0 + offset[0], y0 + offset[1], x1 + offset[0], y1 + offset[1]), radius,
                        fill=(0, 0, 0, opacity))
    layer = layer.filter(ImageFilter.GaussianBlur(blur))
    img.alpha_composite(layer)


# ------------------------------------------------------------------ suits

def heart_pts(cx, cy, r):
    pts = []
    for i in range(80):
        t = 2 * math.pi * i / 80
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        pts.append((cx + x * r / 17.0, cy - y * r / 17.0 - r * 0.1))
    return pts


def suit(d, kind, cx, cy, r, colour=None):
    """A suit sign of about 2r across."""
    if colour is None:
        colour = RED if kind in "hd" else BLACK
    if kind == "h":
        d.polygon(heart_pts(cx, cy, r), fill=colour)
    elif kind == "d":
        d.polygon([(cx, cy - r * 1.15), (cx + r * 0.8, cy), (cx, cy + r * 1.15), (cx - r * 0.8, cy)], fill=colour)
    elif kind == "s":
        pts = [(x, 2 * cy - y + r * 0.25) for (x, y) in heart_pts(cx, cy, r * 0.95)]
        d.polygon(pts, fill=colour)
        d.polygon([(cx, cy + r * 0.2), (cx + r * 0.45, cy + r * 1.1), (cx - r * 0.45, cy + r * 1.1)], fill=colour)
    else:
        k = r * 0.48
        for (dx, dy) in ((0, -0.55), (-0.55, 0.15), (0.55, 0.15)):
            d.ellipse((cx + dx * r - k, cy + dy * r - k, cx + dx * r + k, cy + dy * r + k), fill=colour)
        d.polygon([(cx, cy), (cx + r * 0.4, cy + r * 1.1), (cx - r * 0.4, cy + r * 1.1)], fill=colour)


def card(img, x, y, w, rank, kind, angle=0.0, back=False, back_colour=(36, 70, 140)):
    """A playing card with its top-left corner at x, y (before turning)."""
    h = w * 1.4
    pad = int(w * 0.3)
    layer = Image.new("RGBA", (int(w) + 2 * pad, int(h) + 2 * pad), (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    box = (pad, pad, pad + w, pad + h)
    rad = w * 0.08
    sh = Image.new("RGBA", layer.size, (0, 0, 0, 0))
    ImageDraw.Draw(sh).rounded_rectangle((box[0] + w * 0.03, box[1] + w * 0.05, box[2] + w * 0.03, box[3] + w * 0.05),
                                         rad, fill=(0, 0, 0, 120))
    layer.alpha_composite(sh.filter(ImageFilter.GaussianBlur(w * 0.05)))
    d = ImageDraw.Draw(layer)
    d.rounded_rectangle(box, rad, fill=CREAM, outline=(170, 160, 150), width=max(1, int(w * 0.012)))
    if back:
        inner = (box[0] + w * 0.07, box[1] + w * 0.07, box[2] - w * 0.07, box[3] - w * 0.07)
        d.rounded_rectangle(inner, rad * 0.6, fill=back_colour)
        step = w * 0.11
        for i in range(-12, 24):
            x0 = inner[0] + i * step
            d.line((x0, inner[1], x0 + (inner[3] - inner[1]), inner[3]), fill=tuple(min(255, c + 35) for c in back_colour),
                   width=max(1, int(w * 0.02)))
        layer_mask = Image.new("L", layer.size, 0)
        ImageDraw.Draw(layer_mask).rounded_rectangle(inner, rad * 0.6, fill=255)
        clean = Image.new("RGBA", layer.size, (0, 0, 0, 0))
        ImageDraw.Draw(clean).rounded_rectangle(box, rad, fill=CREAM, outline=(170, 160, 150),
                                                width=max(1, int(w * 0.012)))
        clean.paste(layer, (0, 0), layer_mask)
        layer = Image.alpha_composite(
            Image.new("RGBA", layer.size, (0, 0, 0, 0)), sh.filter(ImageFilter.GaussianBlur(w * 0.05)))
        layer.alpha_composite(clean)
    else:
        colour = RED if kind in "hd" else BLACK
        f = font(w * 0.26, SERIF)
        d.text((box[0] + w * 0.07, box[1] + w * 0.04), rank, font=f, fill=colour)
        suit(d, kind, box[0] + w * 0.17 + (w * 0.05 if len(rank) > 1 else 0), box[1] + w * 0.45, w * 0.08)
        if rank in ("J", "Q", "K"):
            inner = (box[0] + w * 0.28, box[1] + w * 0.22, box[2] - w * 0.18, box[3] - w * 0.18)
            d.rounded_rectangle(inner, w * 0.04, fill=(238, 226, 196), outline=colour, width=max(1, int(w * 0.015)))
            fb = font(w * 0.42, SERIF)
            tw = d.textlength(rank, font=fb)
            d.text(((inner[0] + inner[2]) / 2 - tw / 2, (inner[1] + inner[3]) / 2 - w * 0.3), rank, font=fb,
                   fill=colour)
            suit(d, kind, (inner[0] + inner[2]) / 2, inner[3] - w * 0.18, w * 0.09, GOLD if kind in "sc" else colour)
        else:
            suit(d, kind, box[0] + w * 0.58, box[1] + h * 0.55, w * (0.22 if rank == "A" else 0.16))
    if angle:
        layer = layer.rotate(angle, resample=Image.BICUBIC, expand=True)
    img.alpha_composite(layer, (int(x - pad - (layer.width - (w + 2 * pad)) / 2),
                                int(y - pad - (layer.height - (h + 2 * pad)) / 2)))


def fan(img, cx, cy, w, cards, spread=12.0, radius=None):
    """Cards fanned around a point below cx, cy."""
    n = len(cards)
    radius = radius or w * 2.4
    for i, (rank, kind) in enumerate(cards):
        a = (i - (n - 1) / 2) * spread
        t = math.radians(a)
        x = cx + math.sin(t) * radius - w / 2
        y = cy - math.cos(t) * radius + radius - w * 0.7
        card(img, x, y, w, rank, kind, angle=-a)


def banner(img, text, y, size, colour=CREAM, box_colour=(0, 0, 0, 120)):
    d = ImageDraw.Draw(img)
    f = font(size, SERIF)
    tw = d.textlength(text, font=f)
    x = (img.width - tw) / 2
    layer = Image.new("RGBA", img.size, (0, 0, 0, 0))
    ImageDraw.Draw(layer).rounded_rectangle((x - size * 0.6, y - size * 0.25, x + tw + size * 0.6, y + size * 1.3),
                                            size * 0.4, fill=box_colour)
    img.alpha_composite(layer)
    d = ImageDraw.Draw(img)
    d.text((x + 2, y + 2), text, font=f, fill=(0, 0, 0, 160))
    d.text((x, y), text, font=f, fill=colour)


# ------------------------------------------------------------------ pieces

def domino(img, x, y, w, a, b, angle=0.0, colour=(246, 240, 226)):
    h = w * 2
    pad = int(w * 0.3)
    layer = Image.new("RGBA", (int(w) + 2 * pad, int(h) + 2 * pad), (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    box = (pad, pad, pad + w, pad + h)
    sh = Image.new("RGBA", layer.size, (0, 0, 0, 0))
    ImageDraw.Draw(sh).rounded_rectangle((box[0] + 4, box[1] + 6, box[2] + 4, box[3] + 6), w * 0.15, fill=(0, 0, 0, 130))
    layer.alpha_composite(sh.filter(ImageFilter.GaussianBlur(w * 0.06)))
    d = ImageDraw.Draw(layer)
    d.rounded_rectangle(box, w * 0.15, fill=colour, outline=(150, 140, 120), width=max(1, int(w * 0.03)))
    d.line((box[0] + w * 0.12, box[1] + h / 2, box[2] - w * 0.12, box[1] + h / 2), fill=(90, 80, 70),
           width=max(1, int(w * 0.04)))
    spots = {0: [], 1: [(1, 1)], 2: [(0, 0), (2, 2)], 3: [(0, 0), (1, 1), (2, 2)],
             4: [(0, 0), (0, 2), (2, 0), (2, 2)], 5: [(0, 0), (0, 2), (1, 1), (2, 0), (2, 2)],
             6: [(0, 0), (0, 1), (0, 2), (2, 0), (2, 1), (2, 2)]}
    r = w * 0.08
    for half, value in ((0, a), (1, b)):
        top = box[1] + half * h / 2
        for (cx, cy) in spots[value]:
            px = box[0] + w * (0.25 + cx * 0.25)
            py = top + (h / 2) * (0.25 + cy * 0.25)
            d.ellipse((px - r, py - r, px + r, py + r), fill=(30, 30, 34))
    if angle:
        layer = layer.rotate(angle, resample=Image.BICUBIC, expand=True)
    img.alpha_composite(layer, (int(x - pad - (layer.width - (w + 2 * pad)) / 2),
                                int(y - pad - (layer.height - (h + 2 * pad)) / 2)))


def checker(img, cx, cy, r, colour, king=False):
    d = ImageDraw.Draw(img)
    shadow_layer = Image.new("RGBA", img.size, (0, 0, 0, 0))
    ImageDraw.Draw(shadow_layer).ellipse((cx - r + 3, cy - r + 5, cx + r + 3, cy + r + 5), fill=(0, 0, 0, 120))
    img.alpha_composite(shadow_layer.filter(ImageFilter.GaussianBlur(r * 0.2)))
    d = ImageDraw.Draw(img)
    dark = tuple(int(c * 0.65) for c in colour)
    light = tuple(min(255, int(c * 1.25) + 20) for c in colour)
    d.ellipse((cx - r, cy - r, cx + r, cy + r), fill=dark)
    d.ellipse((cx - r * 0.92, cy - r * 0.95, cx + r * 0.92, cy + r * 0.85), fill=colour)
    d.ellipse((cx - r * 0.62, cy - r * 0.65, cx + r * 0.62, cy + r * 0.55), outline=light, width=max(1, int(r * 0.1)))
    if king:
        pts = []
        for i in range(7):
            t = i / 6.0
            px = cx - r * 0.5 + r * t
            py = cy - r * (0.05 if i % 2 else 0.42)
            pts.append((px, py))
        pts += [(cx + r * 0.5, cy + r * 0.25), (cx - r * 0.5, cy + r * 0.25)]
        d.polygon(pts, fill=GOLD, outline=(140, 100, 30))


def tile(img, x, y, w, face, colour=(240, 232, 210), alpha_img=True):
    """A carved tile (three-quarter view) with its top face at x, y."""
    h = w * 1.3
    depth = w * 0.16
    d = ImageDraw.Draw(img)
    d.rounded_rectangle((x + depth, y + depth, x + w + depth, y + h + depth), w * 0.1, fill=(70, 120, 90))
    d.rounded_rectangle((x + depth * 0.5, y + depth * 0.5, x + w + depth * 0.5, y + h + depth * 0.5), w * 0.1,
                        fill=(214, 204, 178))
    d.rounded_rectangle((x, y, x + w, y + h), w * 0.1, fill=colour, outline=(160, 150, 120), width=max(1, int(w * 0.03)))
    kind, value = face
    cx, cy = x + w / 2, y + h / 2
    if kind == "dot":
        r = w * 0.09
        n = value
        cols = 2 if n > 3 else 1
        rows = (n + cols - 1) // cols
        for i in range(n):
            px = cx + ((i % cols) - (cols - 1) / 2) * w * 0.34
            py = cy + ((i // cols) - (rows - 1) / 2) * h * 0.24
            d.ellipse((px - r * 1.4, py - r * 1.4, px + r * 1.4, py + r * 1.4), fill=(30, 110, 80))
            d.ellipse((px - r * 0.7, py - r * 0.7, px + r * 0.7, py + r * 0.7), fill=(200, 40, 40))
    elif kind == "bam":
        for i in range(value):
            px = cx + (i - (value - 1) / 2) * w * 0.2
            d.rounded_rectangle((px - w * 0.06, cy - h * 0.3, px + w * 0.06, cy + h * 0.3), w * 0.04, fill=(40, 130, 70))
            d.line((px - w * 0.06, cy, px + w * 0.06, cy), fill=(20, 80, 40), width=max(1, int(w * 0.03)))
    else:
        f = font(w * 0.5, SERIF)
        tw = d.textlength(value, font=f)
        d.text((cx - tw / 2, cy - w * 0.36), value, font=f, fill=(170, 30, 40) if kind == "wind" else (30, 60, 140))


def board_holes(d, x0, y0, x1, y1, n, r, colour):
    for i in range(n):
        px = x0 + (x1 - x0) * (i + 0.5) / n
        d.ellipse((px - r, y0 - r, px + r, y0 + r), fill=colour)


# ---------------------------------------------------------------- pictures

S = 384 * SS
W43, H43 = 480 * SS, 360 * SS


def pic_spades1():
    img = felt(S, S, (26, 102, 60), 11)
    fan(img, S / 2, S * 0.56, S * 0.2, [("10", "s"), ("J", "s"), ("Q", "s"), ("K", "s"), ("A", "s")], 11)
    banner(img, "SPADES", S * 0.82, S * 0.075)
    return img


def pic_spades2():
    img = wood(S, S, (110, 64, 34), 5)
    d = ImageDraw.Draw(img)
    d.ellipse((S * 0.08, S * 0.08, S * 0.92, S * 0.92), fill=(28, 96, 58))
    felt_disc = felt(S, S, (30, 110, 66), 12)
    mask = Image.new("L", (S, S), 0)
    ImageDraw.Draw(mask).ellipse((S * 0.1, S * 0.1, S * 0.9, S * 0.9), fill=255)
    img.paste(felt_disc, (0, 0), mask)
    w = S * 0.17
    card(img, S / 2 - w / 2, S * 0.18, w, "K", "s", angle=4)
    card(img, S * 0.62, S / 2 - w * 0.7, w, "8", "s", angle=-80)
    card(img, S / 2 - w / 2, S * 0.5, w, "A", "s", angle=-6)
    card(img, S * 0.2, S / 2 - w * 0.7, w, "Q", "h", angle=85)
    pad = Image.new("RGBA", (int(S * 0.2), int(S * 0.24)), (252, 250, 238, 255))
    pd = ImageDraw.Draw(pad)
    f = font(S * 0.026)
    for i, line in enumerate(["WE   THEY", "110   64", "231  150", "312  247"]):
        pd.text((S * 0.018, S * 0.02 + i * S * 0.05), line, font=f, fill=(40, 40, 90))
    pad = pad.rotate(-12, expand=True, resample=Image.BICUBIC)
    img.alpha_composite(pad, (int(S * 0.72), int(S * 0.7)))
    return img


def pic_cribbage1():
    img = felt(S, S, (40, 70, 110), 21)
    board = wood(int(S * 0.34), int(S * 0.86), (150, 96, 48), 9, vertical=True)
    m = Image.new("L", board.size, 0)
    ImageDraw.Draw(m).rounded_rectangle((0, 0, board.width - 1, board.height - 1), S * 0.06, fill=255)
    shadow(img, (S * 0.33, S * 0.07, S * 0.67, S * 0.93), S * 0.06)
    img.paste(board, (int(S * 0.33), int(S * 0.07)), m)
    d = ImageDraw.Draw(img)
    pegs = {0: (18, (200, 40, 40)), 1: (26, (40, 120, 200)), 2: (11, (240, 200, 60))}
    for track in range(3):
        x = S * (0.39 + track * 0.11)
        for k in range(30):
            y = S * 0.12 + k * S * 0.026
            d.ellipse((x - S * 0.006, y - S * 0.006, x + S * 0.006, y + S * 0.006), fill=(50, 28, 12))
        hole, colour = pegs[track]
        y = S * 0.12 + hole * S * 0.026
        d.ellipse((x - S * 0.014, y - S * 0.03, x + S * 0.014, y + S * 0.004), fill=colour, outline=(20, 20, 20))
    banner(img, "CRIBBAGE", S * 0.44, S * 0.06)
    return img


def pic_cribbage2():
    img = felt(S, S, (26, 96, 58), 23)
    w = S * 0.19
    for i, (r, k) in enumerate([("5", "h"), ("5", "c"), ("J", "d"), ("10", "s")]):
        card(img, S * 0.08 + i * w * 1.05, S * 0.44, w, r, k)
    card(img, S / 2 - w / 2, S * 0.07, w, "5", "d", angle=-8)
    banner(img, "15-2  15-4  15-6 ...", S * 0.83, S * 0.05)
    return img


def pic_backgammon():
    img = wood(W43, H43, (96, 58, 30), 31)
    d = ImageDraw.Draw(img)
    m = W43 * 0.05
    d.rectangle((m, m, W43 - m, H43 - m), fill=(214, 192, 148))
    bar = W43 / 2
    d.rectangle((bar - W43 * 0.025, m, bar + W43 * 0.025, H43 - m), fill=(110, 66, 34))
    pw = (W43 / 2 - m - W43 * 0.025) / 6
    for side in range(2):
        x0 = m if side == 0 else bar + W43 * 0.025
        for i in range(6):
            col = (150, 40, 36) if (i + side) % 2 == 0 else (40, 70, 60)
            xa = x0 + i * pw
            d.polygon([(xa, m), (xa + pw, m), (xa + pw / 2, m + H43 * 0.38)], fill=col)
            col2 = (40, 70, 60) if (i + side) % 2 == 0 else (150, 40, 36)
            d.polygon([(xa, H43 - m), (xa + pw, H43 - m), (xa + pw / 2, H43 - m - H43 * 0.38)], fill=col2)
    r = pw * 0.45
    stacks = [(0, 0, 5, (245, 240, 230)), (4, 0, 3, (40, 40, 44)), (6, 0, 5, (40, 40, 44)), (11, 0, 2, (245, 240, 230)),
              (0, 1, 2, (40, 40, 44)), (5, 1, 5, (245, 240, 230)), (7, 1, 3, (245, 240, 230)),
              (11, 1, 5, (40, 40, 44))]
    for point, bottom, count, colour in stacks:
        side = 0 if point < 6 else 1
        xa = (m if side == 0 else bar + W43 * 0.025) + (point % 6) * pw + pw / 2
        for k in range(count):
            cy = (m + r + k * r * 1.9) if bottom == 0 else (H43 - m - r - k * r * 1.9)
            checker(img, xa, cy, r, colour)
    d = ImageDraw.Draw(img)
    for (cx, val) in ((W43 * 0.7, 6), (W43 * 0.78, 3)):
        cy = H43 / 2
        s = W43 * 0.032
        d.rounded_rectangle((cx - s, cy - s, cx + s, cy + s), s * 0.25, fill=(250, 250, 245), outline=(90, 90, 90))
        spots = {3: [(-1, -1), (0, 0), (1, 1)], 6: [(-1, -1), (-1, 0), (-1, 1), (1, -1), (1, 0), (1, 1)]}[val]
        for (sx, sy) in spots:
            d.ellipse((cx + sx * s * 0.5 - s * 0.14, cy + sy * s * 0.5 - s * 0.14, cx + sx * s * 0.5 + s * 0.14,
                       cy + sy * s * 0.5 + s * 0.14), fill=(20, 20, 20))
    checker(img, W43 * 0.3, H43 / 2, pw * 0.55, (200, 160, 60))
    d = ImageDraw.Draw(img)
    f = font(pw * 0.45)
    d.text((W43 * 0.3 - pw * 0.22, H43 / 2 - pw * 0.27), "64", font=f, fill=(70, 40, 10))
    return img


def pic_patience1():
    img = felt(S, S, (24, 92, 56), 41)
    w = S * 0.12
    for col in range(7):
        x = S * 0.03 + col * w * 1.12
        for k in range(col):
            card(img, x, S * 0.3 + k * S * 0.025, w, "", "s", back=True)
        ranks = ["K", "Q", "J", "10", "9", "8", "7"]
        kinds = "hsdchsd"
        card(img, x, S * 0.3 + col * S * 0.025, w, ranks[col], kinds[col])
    for i, (r, k) in enumerate([("A", "h"), ("2", "s"), ("A", "d")]):
        card(img, S * 0.4 + i * w * 1.12, S * 0.05, w, r, k)
    card(img, S * 0.03, S * 0.05, w, "", "s", back=True)
    card(img, S * 0.03 + w * 1.12, S * 0.05, w, "6", "c")
    banner(img, "PATIENCE", S * 0.84, S * 0.06)
    return img


def pic_patience2():
    img = felt(S, S, (32, 60, 104), 43)
    w = S * 0.17
    for i, k in enumerate("hdcs"):
        x = S * 0.05 + i * w * 1.3
        card(img, x, S * 0.08, w, "K" if i % 2 else "Q", k)
    cascade = [("9", "h"), ("8", "s"), ("7", "d"), ("6", "c"), ("5", "h"), ("4", "s")]
    for i, (r, k) in enumerate(cascade):
        card(img, S * 0.3 + i * S * 0.045, S * 0.42 + i * S * 0.055, w, r, k, angle=-6 + i * 2)
    return img


def pic_dominoes1():
    img = felt(S, S, (110, 40, 36), 51)
    w = S * 0.075
    chain = [(6, 6), (6, 3), (3, 3), (3, 5), (5, 1)]
    x = S * 0.08
    mid = S * 0.38
    for a, b in chain:
        if a == b:
            # A double stands across the line.
            domino(img, x, mid - w, w, a, b)
            x += w * 1.08
        else:
            domino(img, x + w * 0.5, mid - w, w, b, a, angle=90)
            x += w * 2.08
    for i, (a, b) in enumerate([(2, 4), (0, 5), (6, 1)]):
        domino(img, S * 0.2 + i * S * 0.22, S * 0.6, w * 1.1, a, b, angle=-8 + i * 8)
    banner(img, "DOMINOES", S * 0.05, S * 0.065)
    return img


def pic_dominoes2():
    img = wood(S, S, (128, 84, 46), 53)
    w = S * 0.12
    hand = [(6, 2), (5, 5), (4, 1), (3, 0), (2, 2)]
    for i, (a, b) in enumerate(hand):
        domino(img, S * 0.06 + i * w * 1.5, S * 0.32, w, a, b, angle=-4 + i * 2)
    return img


def pic_tiles():
    img = Image.new("RGBA", (W43, H43), (0, 0, 0, 0))
    w = W43 * 0.085
    faces = [("dot", 2), ("bam", 3), ("wind", "E"), ("dot", 5), ("drag", "F"), ("bam", 2), ("dot", 4),
             ("wind", "N"), ("bam", 4), ("dot", 3), ("drag", "H")]
    rng = random.Random(61)
    layers = [(7, 4), (5, 3), (3, 2), (1, 1)]
    for level, (cols, rows) in enumerate(layers):
        for r in range(rows):
            for c in range(cols):
                x = W43 / 2 + (c - (cols - 1) / 2) * w * 1.08 - w / 2 - level * w * 0.12
                y = H43 * 0.5 + (r - (rows - 1) / 2) * w * 1.38 - w * 0.65 - level * w * 0.14
                tile(img, x, y, w, faces[rng.randrange(len(faces))])
    sh = Image.new("RGBA", img.size, (0, 0, 0, 0))
    sh.putalpha(img.getchannel("A").filter(ImageFilter.GaussianBlur(W43 * 0.012)).point(lambda a: a * 0.5))
    ground = Image.new("RGBA", img.size, (0, 0, 0, 0))
    ground.alpha_composite(sh, (int(W43 * 0.01), int(W43 * 0.015)))
    ground.alpha_composite(img)
    return ground


def pic_euchre1():
    img = felt(S, S, (90, 30, 60), 71)
    fan(img, S / 2, S * 0.5, S * 0.2, [("J", "h"), ("J", "d"), ("A", "h"), ("K", "h"), ("9", "h")], 12)
    banner(img, "RIGHT & LEFT BOWER", S * 0.82, S * 0.05)
    return img


def pic_euchre2():
    img = wood(S, S, (100, 62, 36), 73)
    w = S * 0.24
    card(img, S * 0.16, S * 0.2, w, "6", "s")
    card(img, S * 0.2, S * 0.26, w, "4", "h", back=False, angle=-30)
    card(img, S * 0.56, S * 0.2, w, "", "s", back=True, back_colour=(140, 40, 60))
    card(img, S * 0.6, S * 0.26, w, "", "s", back=True, back_colour=(140, 40, 60), angle=25)
    banner(img, "FIRST TO TEN", S * 0.8, S * 0.055)
    return img


def pic_draughts1():
    img = wood(S, S, (92, 56, 30), 81)
    d = ImageDraw.Draw(img)
    m = S * 0.06
    sq = (S - 2 * m) / 8
    for r in range(8):
        for c in range(8):
            col = (232, 214, 176) if (r + c) % 2 == 0 else (72, 104, 70)
            d.rectangle((m + c * sq, m + r * sq, m + (c + 1) * sq, m + (r + 1) * sq), fill=col)
    rng = random.Random(83)
    for r in range(8):
        for c in range(8):
            if (r + c) % 2 == 1 and rng.random() < 0.45 and r != 3 and r != 4:
                colour = (196, 40, 40) if r < 4 else (32, 32, 36)
                checker(img, m + (c + 0.5) * sq, m + (r + 0.5) * sq, sq * 0.4, colour, king=(r == 1 and c == 2))
    checker(img, m + 4.5 * sq, m + 3.5 * sq, sq * 0.4, (32, 32, 36), king=True)
    return img


def pic_draughts2():
    img = felt(S, S, (46, 46, 56), 85)
    for i in range(3):
        checker(img, S / 2, S * 0.62 - i * S * 0.05, S * 0.22, (196, 40, 40), king=(i == 2))
    checker(img, S * 0.2, S * 0.78, S * 0.1, (32, 32, 36))
    checker(img, S * 0.82, S * 0.8, S * 0.1, (32, 32, 36))
    banner(img, "CROWNED!", S * 0.08, S * 0.07, colour=GOLD)
    return img


def pic_rummy1():
    img = felt(S, S, (30, 84, 96), 91)
    w = S * 0.13
    melds = [[("7", "h"), ("7", "s"), ("7", "d")], [("3", "c"), ("4", "c"), ("5", "c"), ("6", "c")],
             [("Q", "d"), ("Q", "h"), ("Q", "s")]]
    for row, meld in enumerate(melds):
        for i, (r, k) in enumerate(meld):
            card(img, S * 0.08 + i * w * 0.62 + (row % 2) * S * 0.3, S * 0.06 + row * S * 0.27, w, r, k)
    banner(img, "GIN!", S * 0.82, S * 0.07)
    return img


def pic_rummy2():
    img = wood(S, S, (120, 78, 44), 93)
    w = S * 0.18
    card(img, S * 0.1, S * 0.1, w, "", "s", back=True, back_colour=(40, 90, 60))
    card(img, S * 0.12, S * 0.11, w, "", "s", back=True, back_colour=(40, 90, 60))
    card(img, S * 0.38, S * 0.1, w, "9", "d", angle=-10)
    fan(img, S / 2, S * 0.62, S * 0.17, [("2", "s"), ("3", "s"), ("8", "h"), ("8", "c"), ("K", "d"), ("A", "c")], 9)
    return img


def pic_bridge1():
    img = felt(S, S, (30, 70, 50), 101)
    d = ImageDraw.Draw(img)
    d.rounded_rectangle((S * 0.08, S * 0.08, S * 0.92, S * 0.7), S * 0.03, fill=(248, 246, 236))
    f = font(S * 0.045)
    heads = ["WEST", "NORTH", "EAST", "SOUTH"]
    for i, h in enumerate(heads):
        d.text((S * 0.12 + i * S * 0.2, S * 0.11), h, font=f, fill=(40, 40, 60))
    bids = [["", "1", "Pass", "2"], ["Pass", "3", "Pass", "4"], ["Pass", "Pass", "Pass", ""]]
    kinds = [["", "h", "", "s"], ["", "s", "", "s"], ["", "", "", ""]]
    for r, row in enumerate(bids):
        for c, bid in enumerate(row):
            x, y = S * 0.12 + c * S * 0.2, S * 0.2 + r * S * 0.12
            d.text((x, y), bid, font=f, fill=(30, 30, 30))
            if kinds[r][c]:
                suit(d, kinds[r][c], x + S * 0.055, y + S * 0.028, S * 0.02)
    w = S * 0.11
    for i, k in enumerate("cdhs"):
        card(img, S * 0.16 + i * S * 0.18, S * 0.73, w, ["1", "2", "3", "4"][i] if False else "A", k)
    return img


def pic_bridge2():
    img = felt(S, S, (26, 92, 58), 103)
    w = S * 0.16
    columns = {"s": ["A", "Q", "9", "4"], "h": ["K", "J", "3"], "d": ["10", "8", "5"], "c": ["A", "7", "2"]}
    for i, (k, ranks) in enumerate(columns.items()):
        for j, r in enumerate(ranks):
            card(img, S * 0.06 + i * w * 1.45, S * 0.08 + j * S * 0.13, w, r, k)
    banner(img, "DUMMY", S * 0.84, S * 0.055)
    return img


def pic_collection1():
    img = wood(S, S, (112, 70, 38), 111)
    d = ImageDraw.Draw(img)
    d.rounded_rectangle((S * 0.05, S * 0.05, S * 0.95, S * 0.95), S * 0.05, fill=(30, 96, 60))
    fan(img, S * 0.3, S * 0.3, S * 0.12, [("A", "h"), ("K", "s"), ("Q", "d")], 14)
    domino(img, S * 0.6, S * 0.12, S * 0.07, 6, 4, angle=20)
    domino(img, S * 0.75, S * 0.16, S * 0.07, 4, 1, angle=-10)
    checker(img, S * 0.25, S * 0.72, S * 0.07, (196, 40, 40), king=True)
    checker(img, S * 0.38, S * 0.76, S * 0.07, (32, 32, 36))
    tile(img, S * 0.6, S * 0.6, S * 0.1, ("drag", "F"))
    tile(img, S * 0.73, S * 0.62, S * 0.1, ("dot", 5))
    banner(img, "ALL IN ONE", S * 0.45, S * 0.06)
    return img


def pic_collection2():
    img = felt(S, S, (54, 44, 70), 113)
    boxes = [("SPADES", (30, 90, 150)), ("CRIBBAGE", (150, 90, 40)), ("PATIENCE", (40, 120, 70)),
             ("TILES", (150, 40, 60)), ("DOMINOES", (90, 60, 140)), ("DRAUGHTS", (120, 110, 40))]
    for i, (name, colour) in enumerate(boxes):
        x = S * 0.08 + (i % 3) * S * 0.3
        y = S * 0.1 + (i // 3) * S * 0.42
        shadow(img, (x, y, x + S * 0.24, y + S * 0.34), S * 0.02)
        d = ImageDraw.Draw(img)
        d.rounded_rectangle((x, y, x + S * 0.24, y + S * 0.34), S * 0.02, fill=colour, outline=(240, 230, 200),
                            width=SS * 2)
        d.rectangle((x + S * 0.02, y + S * 0.22, x + S * 0.22, y + S * 0.3), fill=(245, 238, 220))
        f = font(S * 0.026)
        tw = d.textlength(name, font=f)
        d.text((x + S * 0.12 - tw / 2, y + S * 0.24), name, font=f, fill=(40, 30, 20))
        suit(d, "hsdc"[i % 4], x + S * 0.12, y + S * 0.1, S * 0.05, CREAM)
    return img


PICTURES = {
    "AdSpades1.jpg": pic_spades1, "AdSpades2.jpg": pic_spades2,
    "AdCribbage1.jpg": pic_cribbage1, "AdCribbage2.jpg": pic_cribbage2,
    "AdBackgammon.jpg": pic_backgammon,
    "AdPatience1.jpg": pic_patience1, "AdPatience2.jpg": pic_patience2,
    "AdDominoes1.jpg": pic_dominoes1, "AdDominoes2.jpg": pic_dominoes2,
    "AdTiles.png": pic_tiles,
    "AdEuchre1.jpg": pic_euchre1, "AdEuchre2.jpg": pic_euchre2,
    "AdDraughts1.jpg": pic_draughts1, "AdDraughts2.jpg": pic_draughts2,
    "AdRummy1.jpg": pic_rummy1, "AdRummy2.jpg": pic_rummy2,
    "AdBridge1.jpg": pic_bridge1, "AdBridge2.jpg": pic_bridge2,
    "AdCollection1.jpg": pic_collection1, "AdCollection2.jpg": pic_collection2,
}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "Resources")
    os.makedirs(out, exist_ok=True)
    for name, paint in PICTURES.items():
        img = paint()
        img = img.resize((img.width // SS, img.height // SS), Image.LANCZOS)
        path = os.path.join(out, name)
        if name.endswith(".png"):
            img.save(path, optimize=True)
        else:
            img.convert("RGB").save(path, quality=88, optimize=True)
        print(path)


if __name__ == "__main__":
    main()
