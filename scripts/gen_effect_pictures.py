#!/usr/bin/python3
"""Paints the table effects' pictures into Resources/:

- "BrokenHeart.tga": the two halves of a cracked heart in the top half (left
  half inside u 0.125-0.48, right half inside u 0.52-0.875), the bonus badge
  in the lower left quarter and the moon in the lower right quarter;
- "BlackLady.tga": the queen of spades inside u, v 0.1-0.9, painted for the
  7:9 shape the table stretches it to;
- "MainHeartsPic.png": the main menu's picture, a fan of four cards (the ace
  of hearts, the queen of spades, the king and the jack of hearts).

Both are 32-bit TGA with straight alpha. Usage: scripts/gen_effect_pictures.py [folder]
"""
import math
import os
import random
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SIZE = 256
SS = 4  # supersampling
SERIF_BOLD = "/usr/share/fonts/truetype/ttf-bitstream-vera/VeraSeBd.ttf"


def heart_mask(w, h):
    """A heart filling a w x h canvas, from the classic parametric curve."""
    img = Image.new("L", (w, h), 0)
    pts = []
    for i in range(720):
        t = 2 * math.pi * i / 720
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        pts.append(((x + 17) / 34 * w, (14 - y) / 31.5 * h))
    ImageDraw.Draw(img).polygon(pts, fill=255)
    return img


def shaded(mask, top, bottom, highlight):
    """Fills a mask with a vertical gradient, a soft highlight and a dark rim."""
    w, h = mask.size
    grad = Image.new("RGBA", (w, h))
    px = grad.load()
    for y in range(h):
        t = y / max(1, h - 1)
        c = tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(3))
        for x in range(w):
            px[x, y] = c + (255,)
    shine = Image.new("L", (w, h), 0)
    ImageDraw.Draw(shine).ellipse((w * 0.18, h * 0.1, w * 0.45, h * 0.38), fill=150)
    shine = shine.filter(ImageFilter.GaussianBlur(w * 0.04))
    grad = Image.composite(Image.new("RGBA", (w, h), highlight + (255,)), grad, shine)
    rim = ImageChops.subtract(mask, mask.filter(ImageFilter.MinFilter(9)))
    grad = Image.composite(Image.new("RGBA", (w, h), (70, 0, 10, 255)), grad, rim)
    grad.putalpha(mask)
    return grad


def broken_heart(canvas):
    S = SIZE * SS
    hw, hh = int(S * 0.72), int(S * 0.47)
    mask = heart_mask(hw, hh)
    heart = shaded(mask, (235, 40, 60), (150, 0, 25), (255, 170, 180))
    # A zigzag crack down the middle splits the heart in two pieces.
    rng = random.Random(7)
    cx = hw / 2
    crack = [(cx, -5)]
    steps = 9
    for i in range(1, steps):
        crack.append((cx + (rng.uniform(3, 5) if i % 2 else -rng.uniform(3, 5)) * SS, hh * i / steps))
    crack.append((cx, hh + 5))
    left = Image.new("L", (hw, hh), 0)
    ImageDraw.Draw(left).polygon([(-5, -5)] + crack + [(-5, hh + 5)], fill=255)
    right = ImageChops.invert(left)
    gap = 2 * SS
    for piece_mask, u0, u1 in ((left, 0.125, 0.48), (right, 0.52, 0.875)):
        piece = heart.copy()
        piece.putalpha(ImageChops.multiply(mask, piece_mask.filter(ImageFilter.MinFilter(gap * 2 + 1))))
        box = piece.getbbox()
        piece = piece.crop(box)
        # centre the piece inside its texture part
        x = int(((u0 + u1) / 2) * S - piece.size[0] / 2)
        y = int(0.25 * S - piece.size[1] / 2)
        canvas.alpha_composite(piece, (x, y))


def badge(canvas):
    S = SIZE * SS
    d = int(S * 0.46)
    img = Image.new("RGBA", (d, d), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    c = d / 2
    # a sixteen-pointed gold seal
    pts = []
    for i in range(32):
        r = c * (0.98 if i % 2 == 0 else 0.84)
        a = math.pi * i / 16
        pts.append((c + r * math.cos(a), c + r * math.sin(a)))
    draw.polygon(pts, fill=(196, 140, 20, 255))
    draw.ellipse((c - c * 0.8, c - c * 0.8, c + c * 0.8, c + c * 0.8), fill=(240, 196, 60, 255))
    draw.ellipse((c - c * 0.68, c - c * 0.68, c + c * 0.68, c + c * 0.68), fill=(170, 110, 10, 255))
    draw.ellipse((c - c * 0.63, c - c * 0.63, c + c * 0.63, c + c * 0.63), fill=(250, 214, 90, 255))
    # a red diamond behind the value: the bonus card is a diamond
    r = c * 0.5
    draw.polygon([(c, c - r), (c + r * 0.72, c), (c, c + r), (c - r * 0.72, c)], fill=(205, 30, 45, 255))
    font = ImageFont.truetype(SERIF_BOLD, int(c * 0.52))
    text = "-10"
    box = draw.textbbox((0, 0), text, font=font)
    tx, ty = c - (box[2] + box[0]) / 2, c - (box[3] + box[1]) / 2
    draw.text((tx + SS * 2, ty + SS * 2), text, font=font, fill=(90, 40, 0, 200))
    draw.text((tx, ty), text, font=font, fill=(255, 255, 255, 255))
    canvas.alpha_composite(img, (int(0.25 * S - d / 2), int(0.75 * S - d / 2)))


def moon(canvas):
    S = SIZE * SS
    d = int(S * 0.46)
    glow = Image.new("L", (d, d), 0)
    ImageDraw.Draw(glow).ellipse((d * 0.06, d * 0.06, d * 0.94, d * 0.94), fill=150)
    glow = glow.filter(ImageFilter.GaussianBlur(d * 0.04))
    img = Image.new("RGBA", (d, d), (255, 246, 200, 0))
    img.putalpha(glow)
    disc = Image.new("L", (d, d), 0)
    ImageDraw.Draw(disc).ellipse((d * 0.12, d * 0.12, d * 0.88, d * 0.88), fill=255)
    face = Image.new("RGBA", (d, d), (246, 238, 206, 255))
    draw = ImageDraw.Draw(face)
    rng = random.Random(11)
    for _ in range(14):
        r = rng.uniform(0.03, 0.09) * d
        x, y = rng.uniform(0.25, 0.75) * d, rng.uniform(0.25, 0.75) * d
        draw.ellipse((x - r, y - r, x + r, y + r), fill=(214, 204, 172, 255))
        draw.ellipse((x - r * 0.8, y - r * 0.8, x + r * 0.7, y + r * 0.7), fill=(226, 217, 186, 255))
    # soft shading towards the lower right
    shade = Image.new("L", (d, d), 0)
    ImageDraw.Draw(shade).ellipse((d * 0.35, d * 0.35, d * 1.2, d * 1.2), fill=70)
    shade = shade.filter(ImageFilter.GaussianBlur(d * 0.08))
    face = Image.composite(Image.new("RGBA", (d, d), (170, 160, 130, 255)), face, shade)
    face = face.filter(ImageFilter.GaussianBlur(SS * 0.6))
    face.putalpha(disc)
    img.alpha_composite(face)
    canvas.alpha_composite(img, (int(0.75 * S - d / 2), int(0.75 * S - d / 2)))


def spade(draw, cx, cy, size, fill):
    """A spade of the given height centred on (cx, cy)."""
    w = size * 0.9
    top = cy - size * 0.5
    pts = []
    for i in range(361):
        t = 2 * math.pi * i / 360
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        # an upside-down heart makes the spade's blade
        pts.append((cx + x / 34 * w, top + (y + 17) / 31.5 * size * 0.8))
    draw.polygon(pts, fill=fill)
    stem_top = top + size * 0.35
    draw.polygon([(cx, stem_top), (cx + size * 0.2, cy + size * 0.5), (cx - size * 0.2, cy + size * 0.5)], fill=fill)


def black_lady(folder):
    # painted at 7:9 and squeezed into the square part the table stretches back
    W, H = 700 * SS // 2, 900 * SS // 2
    card = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    draw = ImageDraw.Draw(card)
    rad = W * 0.07
    draw.rounded_rectangle((0, 0, W - 1, H - 1), rad, fill=(38, 32, 48, 255))
    draw.rounded_rectangle((W * 0.02, W * 0.02, W * 0.98 - 1, H - W * 0.02 - 1), rad * 0.8, fill=(252, 250, 244, 255))
    draw.rounded_rectangle((W * 0.13, H * 0.12, W * 0.87, H * 0.88), rad * 0.5, outline=(150, 20, 40, 255),
                           width=SS * 3, fill=(246, 238, 222, 255))
    # crown
    cx = W / 2
    cy = H * 0.3
    cw = W * 0.42
    base = cy + W * 0.07
    crown = [(cx - cw / 2, base), (cx - cw / 2, cy - W * 0.05), (cx - cw / 4, cy + W * 0.01), (cx, cy - W * 0.1),
             (cx + cw / 4, cy + W * 0.01), (cx + cw / 2, cy - W * 0.05), (cx + cw / 2, base)]
    draw.polygon(crown, fill=(230, 180, 40, 255), outline=(140, 90, 10, 255))
    draw.rectangle((cx - cw / 2, base - W * 0.02, cx + cw / 2, base + W * 0.02), fill=(200, 150, 30, 255))
    for px in (cx - cw / 2, cx, cx + cw / 2):
        py = cy - W * 0.05 if px != cx else cy - W * 0.1
        r = W * 0.025
        draw.ellipse((px - r, py - r, px + r, py + r), fill=(205, 30, 45, 255))
    # the big spade
    spade(draw, cx, H * 0.58, W * 0.5, (20, 16, 28, 255))
    # corner indices
    font = ImageFont.truetype(SERIF_BOLD, int(W * 0.16))
    small = W * 0.09
    for (x, y, rot) in ((W * 0.075, H * 0.015, 0), (W * 0.925, H * 0.985, 180)):
        layer = Image.new("RGBA", (int(W * 0.2), int(W * 0.32)), (0, 0, 0, 0))
        ld = ImageDraw.Draw(layer)
        ld.text((layer.size[0] / 2, 0), "Q", font=font, fill=(20, 16, 28, 255), anchor="mt")
        spade(ld, layer.size[0] / 2, W * 0.24, small, (20, 16, 28, 255))
        if rot:
            layer = layer.rotate(rot)
            card.alpha_composite(layer, (int(x - layer.size[0] / 2), int(y - layer.size[1])))
        else:
            card.alpha_composite(layer, (int(x - layer.size[0] / 2 + W * 0.035), int(y)))
    S = SIZE * SS
    out = Image.new("RGBA", (S, S), (0, 0, 0, 0))
    inner = int(S * 0.8)
    out.alpha_composite(card.resize((inner, inner), Image.LANCZOS), (int(S * 0.1), int(S * 0.1)))
    save(out, os.path.join(folder, "BlackLady.tga"))


def fan_card(rank, suit, W, H):
    """One card face: corner indices and a large pip in the middle."""
    card = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    draw = ImageDraw.Draw(card)
    rad = W * 0.08
    draw.rounded_rectangle((0, 0, W - 1, H - 1), rad, fill=(252, 250, 244, 255), outline=(60, 60, 60, 255),
                           width=SS * 2)
    red = suit == "h"
    ink = (200, 24, 40, 255) if red else (20, 16, 28, 255)
    font = ImageFont.truetype(SERIF_BOLD, int(W * 0.2))
    small = W * 0.12
    for flip in (0, 1):
        layer = Image.new("RGBA", (int(W * 0.24), int(W * 0.42)), (0, 0, 0, 0))
        ld = ImageDraw.Draw(layer)
        ld.text((layer.size[0] / 2, 0), rank, font=font, fill=ink, anchor="mt")
        cy = W * 0.31
        if red:
            m = heart_mask(int(small), int(small * 0.92))
            layer.paste(Image.new("RGBA", m.size, ink), (int(layer.size[0] / 2 - small / 2), int(cy - small / 2)), m)
        else:
            spade(ld, layer.size[0] / 2, cy, small, ink)
        if flip:
            layer = layer.rotate(180)
            card.alpha_composite(layer, (int(W - layer.size[0] - W * 0.03), int(H - layer.size[1] - W * 0.03)))
        else:
            card.alpha_composite(layer, (int(W * 0.03), int(W * 0.03)))
    big = W * 0.5
    if red:
        m = heart_mask(int(big), int(big * 0.92))
        card.paste(Image.new("RGBA", m.size, ink), (int(W / 2 - big / 2), int(H / 2 - big * 0.46)), m)
    else:
        spade(ImageDraw.Draw(card), W / 2, H / 2, big, ink)
    return card


def main_hearts_pic(folder):
    S = SS
    W, H = 512 * S, 348 * S
    out = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    cw, ch = int(136 * S), int(190 * S)
    cards = [("A", "h"), ("Q", "s"), ("K", "h"), ("J", "h")]
    pivot = (W / 2, H * 0.52 + ch * 0.75)
    for i, (rank, suit) in enumerate(cards):
        angle = (1.5 - i) * 14
        card = fan_card(rank, suit, cw, ch)
        shadow = Image.new("RGBA", card.size, (0, 0, 0, 0))
        shadow.putalpha(card.getchannel("A").point(lambda a: a * 90 // 255))
        shadow = shadow.filter(ImageFilter.GaussianBlur(S * 4))
        for layer, off in ((shadow, (S * 5, S * 6)), (card, (0, 0))):
            big = Image.new("RGBA", (W, H), (0, 0, 0, 0))
            x = int(pivot[0] - cw / 2 + off[0])
            y = int(H * 0.52 - ch / 2 + off[1])
            big.alpha_composite(layer, (x, y))
            big = big.rotate(angle, resample=Image.BICUBIC, center=pivot)
            out.alpha_composite(big)
    out.resize((512, 348), Image.LANCZOS).save(os.path.join(folder, "MainHeartsPic.png"))


def save(img, path):
    img = img.resize((SIZE, SIZE), Image.LANCZOS)
    # transparent pixels keep their neighbours' colour so filtering shows no dark fringes
    rgb = img.convert("RGB")
    alpha = img.getchannel("A")
    bleed = rgb.filter(ImageFilter.MaxFilter(5))
    rgb = Image.composite(rgb, bleed, alpha.point(lambda a: 255 if a > 0 else 0))
    rgb.putalpha(alpha)
    rgb.save(path)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "Resources")
    os.makedirs(folder, exist_ok=True)
    canvas = Image.new("RGBA", (SIZE * SS, SIZE * SS), (0, 0, 0, 0))
    broken_heart(canvas)
    badge(canvas)
    moon(canvas)
    save(canvas, os.path.join(folder, "BrokenHeart.tga"))
    black_lady(folder)
    main_hearts_pic(folder)
    print("wrote BrokenHeart.tga, BlackLady.tga and MainHeartsPic.png to %s" % folder)


if __name__ == "__main__":
    main()
