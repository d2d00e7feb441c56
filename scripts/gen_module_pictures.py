#!/usr/bin/python3
"""Paints the shared modules' pictures into Resources/:

  FernRing.png        the maker's ring of fern fronds (alpha), 256 x 256
  FhText.png          the maker's name "Fernhollow" in gold (alpha), 512 x 128
  FhText.ttx          the name as an animated picture: the text with a glint
                      sweeping across it now and then
  TexEffects1.png     effect sprites (alpha), a 2 x 2 sheet of 128-pixel
                      cells: soft glow, four-point sparkle, glint, ring
  MenuBg.jpg          the menus' background: deep green baize, 1024 x 768
  MenuBg.ttx          the menus' background as a picture: the baize over the
                      whole screen, drawn opaque
  WinCorner.tga       the 14-pixel window-corner grip (alpha)
  ResolutionTitle.png the start-up window's title banner, 460 x 120
  HeartsTitle.png     the game's title on the player screens (alpha), 512 x 160

Usage: scripts/gen_module_pictures.py [resource folder]
Fonts: VeraBd.ttf from ttf-bitstream-vera (as the game uses).
"""
import json
import math
import os
import random
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FONT = "/usr/share/fonts/truetype/ttf-bitstream-vera/VeraBd.ttf"
SS = 4

GOLD_TOP = (255, 226, 140)
GOLD_BOTTOM = (196, 132, 32)
FERN = (58, 140, 62)
FERN_DARK = (24, 82, 36)


def font(size):
    return ImageFont.truetype(FONT, size)


def vertical_gradient(size, top, bottom):
    w, h = size
    g = Image.new("RGB", (1, h))
    for y in range(h):
        t = y / max(1, h - 1)
        g.putpixel((0, y), tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(3)))
    return g.resize((w, h))


def gold_text(text, size, pad=24, outline=3):
    """The text in a gold gradient with a dark outline and a soft shadow."""
    f = font(size)
    box = f.getbbox(text)
    w, h = box[2] - box[0] + 2 * pad, box[3] - box[1] + 2 * pad
    mask = Image.new("L", (w, h), 0)
    ImageDraw.Draw(mask).text((pad - box[0], pad - box[1]), text, font=f, fill=255)
    edge = mask.filter(ImageFilter.MaxFilter(2 * outline + 1))
    shadow = edge.filter(ImageFilter.GaussianBlur(outline * 1.6))
    out = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    shadow_layer = Image.new("RGBA", (w, h), (0, 0, 0, 255))
    shadow_layer.putalpha(shadow.point(lambda v: v * 170 // 255))
    out = Image.alpha_composite(out, ImageChops.offset(shadow_layer, outline, outline))
    dark = Image.new("RGBA", (w, h), (60, 34, 6, 255))
    dark.putalpha(edge)
    out = Image.alpha_composite(out, dark)
    fill = vertical_gradient((w, h), GOLD_TOP, GOLD_BOTTOM).convert("RGBA")
    fill.putalpha(mask)
    out = Image.alpha_composite(out, fill)
    # A light line along the upper half gives the letters a polished edge.
    shine = Image.new("RGBA", (w, h), (255, 250, 220, 0))
    top = mask.crop((0, 0, w, h)).point(lambda v: v * 90 // 255)
    top_mask = Image.new("L", (w, h), 0)
    ImageDraw.Draw(top_mask).rectangle([0, 0, w, h * 0.45], fill=255)
    shine.putalpha(ImageChops.multiply(top, top_mask))
    return Image.alpha_composite(out, shine)


def frond(draw, x0, y0, angle, length, width, colour, vein):
    """A fern frond: a gently curved stem with paired leaflets that shrink
    towards the tip."""
    steps = 12
    px, py = x0, y0
    points = []
    for i in range(steps + 1):
        t = i / float(steps)
        a = angle + 0.6 * t
        points.append((px, py, a, t))
        px, py = px + math.cos(a) * length / steps, py + math.sin(a) * length / steps
    for px, py, a, t in points[1:]:
        leaf = width * (1.0 - 0.8 * t)
        for side in (-1, 1):
            la = a + side * 0.95
            tipx, tipy = px + math.cos(la) * leaf, py + math.sin(la) * leaf
            bulge = leaf * 0.28
            ba = la + math.pi / 2
            draw.polygon([(px, py),
                          ((px + tipx) / 2 + math.cos(ba) * bulge, (py + tipy) / 2 + math.sin(ba) * bulge),
                          (tipx, tipy),
                          ((px + tipx) / 2 - math.cos(ba) * bulge, (py + tipy) / 2 - math.sin(ba) * bulge)],
                         fill=colour)
    draw.line([(p[0], p[1]) for p in points], fill=vein, width=max(1, int(width * 0.12)))


def fern_ring(size=256):
    big = size * SS
    img = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    c = big / 2
    r = big * 0.36
    d.ellipse([c - r - big * 0.012, c - r - big * 0.012, c + r + big * 0.012, c + r + big * 0.012],
              outline=(214, 170, 70, 255), width=int(big * 0.016))
    count = 10
    for k in range(count):
        a = 2 * math.pi * k / count
        x, y = c + math.cos(a) * r, c + math.sin(a) * r
        shade = FERN if k % 2 == 0 else (84, 168, 76)
        frond(d, x, y, a + math.pi / 2 - 0.25, big * 0.3, big * 0.075, shade + (255,), FERN_DARK + (255,))
    img = img.resize((size, size), Image.LANCZOS)
    glow = img.split()[3].filter(ImageFilter.GaussianBlur(4))
    halo = Image.new("RGBA", (size, size), (20, 40, 10, 0))
    halo.putalpha(glow.point(lambda v: v * 110 // 255))
    return Image.alpha_composite(halo, img)


def soft_disc(size, radius, power=2.0):
    img = Image.new("L", (size, size), 0)
    c = (size - 1) / 2.0
    px = img.load()
    for y in range(size):
        for x in range(size):
            d = math.hypot(x - c, y - c) / radius
            px[x, y] = int(255 * max(0.0, 1.0 - d) ** power) if d < 1 else 0
    return img


def effects_sheet():
    cell = 128
    sheet = Image.new("RGBA", (cell * 2, cell * 2), (0, 0, 0, 0))

    def white(alpha):
        layer = Image.new("RGBA", alpha.size, (255, 255, 255, 0))
        layer.putalpha(alpha)
        return layer

    # Soft glow.
    sheet.paste(white(soft_disc(cell, cell / 2 - 2, 1.8)), (0, 0))
    # Four-point sparkle: two thin crossed beams and a hot centre.
    a = Image.new("L", (cell * SS, cell * SS), 0)
    d = ImageDraw.Draw(a)
    c = cell * SS / 2
    for ang in (0, 90, 45, 135):
        long = c * (0.95 if ang % 90 == 0 else 0.5)
        w = c * (0.09 if ang % 90 == 0 else 0.05)
        ra = math.radians(ang)
        pts = [(c + math.cos(ra) * long, c + math.sin(ra) * long), (c + math.cos(ra + math.pi / 2) * w, c + math.sin(ra + math.pi / 2) * w),
               (c - math.cos(ra) * long, c - math.sin(ra) * long), (c - math.cos(ra + math.pi / 2) * w, c - math.sin(ra + math.pi / 2) * w)]
        d.polygon(pts, fill=255)
    a = a.resize((cell, cell), Image.LANCZOS)
    a = ImageChops.lighter(a, soft_disc(cell, cell * 0.22, 1.5))
    sheet.paste(white(a.filter(ImageFilter.GaussianBlur(0.8))), (cell, 0))
    # Glint: a soft diagonal streak.
    g = Image.new("L", (cell, cell), 0)
    gp = g.load()
    for y in range(cell):
        for x in range(cell):
            t = ((x - y) / float(cell)) * 3.2
            gp[x, y] = int(255 * math.exp(-t * t) * (0.35 + 0.65 * math.sin(math.pi * (x + y) / (2.0 * cell))))
    sheet.paste(white(g), (0, cell))
    # Ring.
    r = Image.new("L", (cell * SS, cell * SS), 0)
    ImageDraw.Draw(r).ellipse([cell * SS * 0.12, cell * SS * 0.12, cell * SS * 0.88, cell * SS * 0.88], outline=255,
                              width=int(cell * SS * 0.05))
    r = r.resize((cell, cell), Image.LANCZOS).filter(ImageFilter.GaussianBlur(1.5))
    sheet.paste(white(r), (cell, cell))
    return sheet


def baize(size=(1024, 768), seed=7):
    w, h = size
    rnd = random.Random(seed)
    base = Image.new("RGB", (w, h), (18, 92, 52))
    # Felt fibre: fine noise, blurred a little, then a second coarser pass.
    noise = Image.effect_noise((w, h), 28).filter(ImageFilter.GaussianBlur(0.7))
    coarse = Image.effect_noise((w // 8, h // 8), 40).resize((w, h), Image.BICUBIC)
    tex = ImageChops.add(noise, coarse, scale=2.0)
    felt = Image.merge("RGB", (tex.point(lambda v: 8 + v // 10), tex.point(lambda v: 70 + v // 4), tex.point(lambda v: 38 + v // 7)))
    base = Image.blend(base, felt, 0.75)
    # Faint suit watermarks in a diagonal lattice.
    marks = Image.new("L", (w, h), 0)
    md = ImageDraw.Draw(marks)
    suits = ["\u2665", "\u2660", "\u2666", "\u2663"]
    try:
        sf = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 54)
    except OSError:
        sf = font(54)
    k = 0
    for y in range(-40, h + 80, 128):
        for x in range(-40 + (64 if (y // 128) % 2 else 0), w + 80, 128):
            md.text((x + rnd.randint(-4, 4), y + rnd.randint(-4, 4)), suits[k % 4], font=sf, fill=20)
            k += 1
    base = Image.composite(Image.new("RGB", (w, h), (60, 150, 90)), base, marks.filter(ImageFilter.GaussianBlur(1.2)))
    # Lamp light in the middle, darker edges.
    vig = Image.new("L", (w, h), 0)
    vp = vig.load()
    for y in range(0, h, 4):
        for x in range(0, w, 4):
            dx, dy = (x - w / 2) / (w / 2), (y - h / 2) / (h / 2)
            v = int(255 * min(1.0, (dx * dx + dy * dy) ** 1.2 * 0.8))
            for yy in range(y, min(y + 4, h)):
                for xx in range(x, min(x + 4, w)):
                    vp[xx, yy] = v
    vig = vig.filter(ImageFilter.GaussianBlur(6))
    return Image.composite(Image.new("RGB", (w, h), (4, 26, 14)), base, vig)


def win_corner():
    s = 14
    img = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    for k in (3, 7, 11):
        d.line([(s - 1, s - 1 - k), (s - 1 - k, s - 1)], fill=(40, 40, 40, 200), width=1)
        d.line([(s - 1, s - k), (s - k, s - 1)], fill=(235, 235, 235, 180), width=1)
    return img


def title_banner(ring):
    w, h = 460, 120
    img = baize((w, h), seed=3).convert("RGBA")
    img = Image.alpha_composite(img, Image.new("RGBA", (w, h), (0, 0, 0, 40)))
    small = ring.resize((100, 100), Image.LANCZOS)
    img.alpha_composite(small, (14, 10))
    name = gold_text("Fernhollow", 40, pad=12, outline=2)
    img.alpha_composite(name, (118, 8))
    hearts = gold_text("Hearts", 44, pad=12, outline=2)
    img.alpha_composite(hearts, (196, 56))
    # A red heart beside the title, drawn as two discs and a point.
    heart = Image.new("RGBA", (44 * SS, 40 * SS), (0, 0, 0, 0))
    hd = ImageDraw.Draw(heart)
    r = 11 * SS
    hd.ellipse([0, 0, 2 * r, 2 * r], fill=(206, 24, 40, 255))
    hd.ellipse([2 * r - 0.2 * r, 0, 4 * r - 0.2 * r, 2 * r], fill=(206, 24, 40, 255))
    hd.polygon([(0.15 * r, 1.45 * r), (3.65 * r, 1.45 * r), (1.9 * r, 3.6 * r)], fill=(206, 24, 40, 255))
    heart = heart.resize((44, 40), Image.LANCZOS)
    img.alpha_composite(heart, (396, 70))
    line = Image.new("RGBA", (w, 2), (214, 170, 70, 255))
    img.alpha_composite(line, (0, h - 2))
    return img


def red_heart(w, h):
    heart = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
    hd = ImageDraw.Draw(heart)
    r = w * SS / 4.0
    hd.ellipse([0, 0, 2 * r, 2 * r], fill=(206, 24, 40, 255))
    hd.ellipse([1.8 * r, 0, 3.8 * r, 2 * r], fill=(206, 24, 40, 255))
    hd.polygon([(0.15 * r, 1.45 * r), (3.65 * r, 1.45 * r), (1.9 * r, h * SS)], fill=(206, 24, 40, 255))
    heart = heart.resize((w, h), Image.LANCZOS)
    shine = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    ImageDraw.Draw(shine).ellipse([w * 0.18, h * 0.12, w * 0.38, h * 0.34], fill=(255, 255, 255, 90))
    return Image.alpha_composite(heart, ImageChops.multiply(shine, Image.new("RGBA", (w, h), (255, 255, 255, 255))))


def game_title():
    w, h = 512, 160
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    name = gold_text("Fernhollow", 44, pad=14, outline=3)
    img.alpha_composite(name, ((w - name.width) // 2, 0))
    hearts = gold_text("Hearts", 72, pad=16, outline=4)
    x = (w - hearts.width) // 2 - 22
    img.alpha_composite(hearts, (x, 52))
    img.alpha_composite(red_heart(44, 40), (x + hearts.width - 6, 82))
    return img


# A still picture layer over the whole draw area, drawn opaque.
STAGE_DEFAULTS = {
    "Number": 0, "Locks": [0, 0, 0, 0], "Trans Type": 0, "Trans Speeds": [0, 0], "Trans End Area": [0, 0, 1, 1],
    "RotFlags": [0, 0], "RotValues": [0, 0, 0, 1], "Show": 1, "Alpha Blend Type": 0,
    "Alpha Times": [0, 0, 0, 0], "Alpha Throb On": 0, "Alpha Throb Min Level": 0, "Alpha Throb Speed": 0.5,
    "Alpha Throb Mult": 1, "TC Default": 1, "TC TC": [0, 0, 1, 1], "TC Tile": [1, 1], "TC Move": 0,
    "TC Speed": [0, 0]}


def maker_text_ttx():
    stage_common = dict(STAGE_DEFAULTS, **{"Alpha Blend Type": 1})
    text = dict(stage_common, **{"Name": "Text", "TexNum": 0, "Main Area": [0, 0, 1, 1], "Alpha Level": 1})
    glint = dict(stage_common, **{
        "Name": "Glint", "TexNum": 1, "Main Area": [-0.3, 0.05, 0.25, 0.9], "Trans Type": 1,
        "Trans Speeds": [0.35, 0.35], "Trans End Area": [1.05, 0.05, 0.25, 0.9], "Alpha Level": 0.55,
        "Alpha Blend Type": 8, "Alpha Times": [0.4, 0.6, 1.2, 3.0], "TC Default": 0, "TC TC": [0, 0.5, 0.5, 1]})
    return {"Draw Area": [0, 0, 512, 128],
            "Textures": [{"Number": 0, "Path": "", "Filename": "FhText.png"},
                         {"Number": 1, "Path": "", "Filename": "TexEffects1.png"}],
            "Layers": [text, glint]}


def menu_bg_ttx():
    stage = dict(STAGE_DEFAULTS, **{"Name": "Baize", "TexNum": 0, "Main Area": [0, 0, 1, 1], "Alpha Level": 1})
    return {"Draw Area": [0, 0, 640, 480],
            "Textures": [{"Number": 0, "Path": "", "Filename": "MenuBg.jpg"}],
            "Layers": [stage]}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "Resources")
    ring = fern_ring()
    ring.save(os.path.join(out, "FernRing.png"), optimize=True)
    text = gold_text("Fernhollow", 76, pad=26, outline=4)
    canvas = Image.new("RGBA", (512, 128), (0, 0, 0, 0))
    text.thumbnail((512, 128), Image.LANCZOS)
    canvas.alpha_composite(text, ((512 - text.width) // 2, (128 - text.height) // 2))
    canvas.save(os.path.join(out, "FhText.png"), optimize=True)
    effects_sheet().save(os.path.join(out, "TexEffects1.png"), optimize=True)
    baize().save(os.path.join(out, "MenuBg.jpg"), quality=90)
    win_corner().save(os.path.join(out, "WinCorner.tga"))
    title_banner(ring).save(os.path.join(out, "ResolutionTitle.png"), optimize=True)
    game_title().save(os.path.join(out, "HeartsTitle.png"), optimize=True)
    for name, ttx in (("FhText.ttx", maker_text_ttx()), ("MenuBg.ttx", menu_bg_ttx())):
        with open(os.path.join(out, name), "w", encoding="ascii") as f:
            json.dump(ttx, f, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()
