#!/usr/bin/python3
"""Paints the start-up splash into Resources/: "Splash.ttx" (the animated
picture's description) with its textures "SplashArt.png" (a fan of hearts on
a felt medallion under the game's name) and "SplashGlow.png" (a warm halo
behind it). The halo is held steady: the start screen waits at rest, and a
picture that moves is redrawn every frame.

Usage: scripts/gen_splash.py [output folder]
"""
import json
import math
import os
import sys

from PIL import Image, ImageDraw, ImageFilter, ImageFont

SS = 2
SIZE = 512
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FONTS = ["/usr/share/fonts/truetype/ttf-bitstream-vera/VeraBd.ttf",
         "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"]
SERIF = ["/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf"] + FONTS


def font(size, names=FONTS):
    for f in names:
        if os.path.exists(f):
            return ImageFont.truetype(f, size)
    sys.exit("no bold font found (install ttf-bitstream-vera or fonts-dejavu-core)")


def heart(cx, cy, r):
    pts = []
    for i in range(100):
        t = 2 * math.pi * i / 100
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        pts.append((cx + x * r / 17.0, cy - y * r / 17.0))
    return pts


def card(rank, w, h):
    """A hearts card face, supersampled."""
    W, H = w * SS, h * SS
    img = Image.new("RGBA", (W + 24 * SS, H + 24 * SS), (0, 0, 0, 0))
    shadow = Image.new("L", img.size, 0)
    ImageDraw.Draw(shadow).rounded_rectangle((14 * SS, 16 * SS, 14 * SS + W, 16 * SS + H), radius=10 * SS, fill=150)
    shadow = shadow.filter(ImageFilter.GaussianBlur(5 * SS))
    img.putalpha(shadow)
    d = ImageDraw.Draw(img)
    x0, y0 = 10 * SS, 10 * SS
    d.rounded_rectangle((x0, y0, x0 + W, y0 + H), radius=10 * SS, fill=(252, 250, 244, 255),
                        outline=(180, 170, 160, 255), width=2 * SS)
    red = (200, 24, 40, 255)
    f = font(26 * SS)
    for corner in (0, 1):
        layer = Image.new("RGBA", img.size, (0, 0, 0, 0))
        dl = ImageDraw.Draw(layer)
        dl.text((x0 + 16 * SS, y0 + 8 * SS), rank, font=f, fill=red, anchor="mt")
        dl.polygon(heart(x0 + 16 * SS, y0 + 48 * SS, 9 * SS), fill=red)
        if corner:
            layer = layer.rotate(180, center=(x0 + W / 2, y0 + H / 2))
        img = Image.alpha_composite(img, layer)
    d = ImageDraw.Draw(img)
    cx, cy = x0 + W / 2, y0 + H / 2
    if rank == "A":
        d.polygon(heart(cx, cy, 34 * SS), fill=red)
    else:
        # A court card: a framed panel with a crown over a large heart.
        d.rounded_rectangle((x0 + 34 * SS, y0 + 30 * SS, x0 + W - 34 * SS, y0 + H - 30 * SS), radius=6 * SS,
                            outline=(200, 160, 60, 255), width=3 * SS, fill=(252, 240, 220, 255))
        crown = [(cx - 22 * SS, cy - 8 * SS), (cx - 22 * SS, cy - 34 * SS), (cx - 11 * SS, cy - 20 * SS),
                 (cx, cy - 40 * SS), (cx + 11 * SS, cy - 20 * SS), (cx + 22 * SS, cy - 34 * SS),
                 (cx + 22 * SS, cy - 8 * SS)]
        d.polygon(crown, fill=(226, 178, 40, 255), outline=(150, 110, 20, 255))
        d.polygon(heart(cx, cy + 22 * SS, 22 * SS), fill=red)
        d.text((cx, cy - 24 * SS), rank, font=font(14 * SS), fill=(120, 20, 30, 255), anchor="mm")
    return img


def art(out):
    S = SIZE * SS
    img = Image.new("RGBA", (S, S), (0, 0, 0, 0))
    # Felt medallion with a gold rim.
    c = S / 2
    r = S * 0.46
    disc = Image.new("RGBA", (S, S), (0, 0, 0, 0))
    small = Image.new("RGBA", (64, 64))
    for y in range(64):
        for x in range(64):
            t = min(1.0, math.hypot(x - 28, y - 24) / 44.0)
            small.putpixel((x, y), (int(40 + (8 - 40) * t), int(130 + (60 - 130) * t), int(80 + (36 - 80) * t), 255))
    disc.paste(small.resize((S, S), Image.BICUBIC), (0, 0))
    mask = Image.new("L", (S, S), 0)
    ImageDraw.Draw(mask).ellipse((c - r, c - r, c + r, c + r), fill=255)
    disc.putalpha(mask)
    img = Image.alpha_composite(img, disc)
    d = ImageDraw.Draw(img)
    d.ellipse((c - r, c - r, c + r, c + r), outline=(222, 180, 70, 255), width=7 * SS)
    d.ellipse((c - r + 12 * SS, c - r + 12 * SS, c + r - 12 * SS, c + r - 12 * SS), outline=(250, 226, 150, 110),
              width=2 * SS)
    # A fan of three hearts.
    for rank, angle, dx in (("Q", 22, -70), ("K", 0, 0), ("A", -22, 70)):
        cimg = card(rank, 124, 176)
        cimg = cimg.rotate(angle, resample=Image.BICUBIC, expand=True)
        px = int(c + dx * SS - cimg.size[0] / 2)
        py = int(c - 40 * SS - cimg.size[1] / 2 + abs(dx) * SS * 0.25)
        img.alpha_composite(cimg, (px, py))
    # The name on a ribbon across the lower part.
    band = (c - r * 0.95, c + 92 * SS, c + r * 0.95, c + 168 * SS)
    rib = Image.new("RGBA", (S, S), (0, 0, 0, 0))
    dr = ImageDraw.Draw(rib)
    dr.rounded_rectangle(band, radius=16 * SS, fill=(150, 18, 34, 240), outline=(232, 190, 80, 255), width=4 * SS)
    img = Image.alpha_composite(img, rib)
    d = ImageDraw.Draw(img)
    for off, col in ((3 * SS, (40, 0, 8, 200)), (0, (255, 244, 214, 255))):
        d.text((c + off, c + 118 * SS + off), "Fernhollow", font=font(34 * SS, SERIF), fill=col, anchor="mm")
        d.text((c + off, c + 152 * SS + off), "HEARTS", font=font(22 * SS), fill=col, anchor="mm")
    img.resize((SIZE, SIZE), Image.LANCZOS).save(os.path.join(out, "SplashArt.png"))


def glow(out):
    S = 256
    img = Image.new("RGBA", (S, S), (0, 0, 0, 0))
    for y in range(S):
        for x in range(S):
            d = math.hypot(x - S / 2 + 0.5, y - S / 2 + 0.5) / (S / 2)
            a = max(0.0, 1.0 - d) ** 1.6
            ring = math.exp(-((d - 0.88) / 0.07) ** 2)
            v = min(1.0, a * 0.5 + ring * 0.8)
            img.putpixel((x, y), (255, 214, 120, int(255 * v)))
    img.save(os.path.join(out, "SplashGlow.png"))


def stage(tex, area, level, blend, throb):
    return {"TexNum": tex, "Locks": [0, 0, 0, 0], "Main Area": area, "Trans Type": 0, "Trans Speeds": [0, 0],
            "Trans End Area": area, "RotFlags": [0, 0], "RotValues": [0, 0, 0, 1], "Show": 1, "Alpha Level": level,
            "Alpha Blend Type": blend, "Alpha Times": [0, 0, 0, 0], "Alpha Throb On": 1 if throb else 0,
            "Alpha Throb Min Level": 0.35, "Alpha Throb Speed": 1.2, "Alpha Throb Mult": 1, "TC Default": 1,
            "TC TC": [0, 0, 1, 1], "TC Tile": [1, 1], "TC Move": 0, "TC Speed": [0, 0]}


def description(out):
    ttx = {
        "Textures": [{"Path": "", "Filename": "SplashGlow.png"}, {"Path": "", "Filename": "SplashArt.png"}],
        # Blend 3 adds the glow's light; blend 1 lays the art over it by its alpha.
    "Sets": [
            {"Name": "Glow", "Stages": [stage(0, [0, 0, 1, 1], 0.6, 3, False)]},
            {"Name": "Art", "Stages": [stage(1, [0.05, 0.05, 0.9, 0.9], 1.0, 1, False)]},
        ],
    }
    with open(os.path.join(out, "Splash.ttx"), "w", encoding="ascii") as f:
        json.dump(ttx, f, indent=1)
        f.write("\n")


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "Resources")
    os.makedirs(out, exist_ok=True)
    art(out)
    glow(out)
    description(out)


if __name__ == "__main__":
    main()
