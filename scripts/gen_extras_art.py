#!/usr/bin/python3
"""Paints the pictures of the game extras into Resources/:

  Awards.png       medals (gold, silver, bronze, locked, unlocked) and the popup box
  Battery.tga      the battery indicator's segments (horizontal and vertical)
  Platform.png     one icon per platform letter on a 4 x 4 grid
  PlayerIcons.png  bodies, head, faces, badges and hair styles for drawn avatars

The cells are the rectangles the program draws from (fractions of the
picture); each picture is painted four times larger and scaled down for
smooth edges.

Usage: scripts/gen_extras_art.py [output folder]
"""
import math
import os
import sys

from PIL import Image, ImageDraw, ImageFilter, ImageFont

SS = 4
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FONT_FILES = ["/usr/share/fonts/truetype/ttf-bitstream-vera/VeraBd.ttf",
              "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"]


def font(size):
    for f in FONT_FILES:
        if os.path.exists(f):
            return ImageFont.truetype(f, size)
    sys.exit("no bold font found (install ttf-bitstream-vera or fonts-dejavu-core)")


def lerp(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(len(a)))


class Canvas:
    """A supersampled RGBA picture addressed in final pixels."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.img = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))

    def s(self, v):
        return [int(round(x * SS)) for x in v]

    def layer(self):
        return Image.new("RGBA", self.img.size, (0, 0, 0, 0))

    def put(self, layer, mask=None):
        if mask is not None:
            a = layer.getchannel("A")
            from PIL import ImageChops
            layer.putalpha(ImageChops.multiply(a, mask))
        self.img = Image.alpha_composite(self.img, layer)

    def shape_mask(self, kind, box, **kw):
        m = Image.new("L", self.img.size, 0)
        d = ImageDraw.Draw(m)
        if kind == "ellipse":
            d.ellipse(self.s(box), fill=255)
        elif kind == "rrect":
            d.rounded_rectangle(self.s(box), radius=kw.get("r", 4) * SS, fill=255)
        elif kind == "poly":
            d.polygon([tuple(self.s(p)) for p in box], fill=255)
        return m

    def radial(self, box, inner, outer, centre=(0.4, 0.35)):
        """A radial gradient over the box, light at the centre point."""
        x0, y0, x1, y1 = self.s(box)
        w, h = max(1, x1 - x0), max(1, y1 - y0)
        small = Image.new("RGBA", (64, 64))
        cx, cy = centre[0] * 64, centre[1] * 64
        for y in range(64):
            for x in range(64):
                t = min(1.0, math.hypot(x - cx, y - cy) / 58.0)
                small.putpixel((x, y), lerp(inner, outer, t))
        g = self.layer()
        g.paste(small.resize((w, h), Image.BICUBIC), (x0, y0))
        return g

    def vertical(self, box, top, bottom):
        x0, y0, x1, y1 = self.s(box)
        g = self.layer()
        d = ImageDraw.Draw(g)
        for y in range(y0, y1):
            d.line([(x0, y), (x1 - 1, y)], fill=lerp(top, bottom, (y - y0) / max(1, y1 - y0 - 1)))
        return g

    def fill(self, colour):
        g = self.layer()
        g.paste(colour, (0, 0) + g.size)
        return g

    def text(self, xy, text, size, colour, anchor="mm"):
        g = self.layer()
        ImageDraw.Draw(g).text(tuple(self.s(xy)), text, font=font(size * SS), fill=colour, anchor=anchor)
        self.put(g)

    def shadow(self, mask, offset=(0, 2), blur=3, alpha=120):
        sh = Image.new("RGBA", self.img.size, (0, 0, 0, 0))
        m = mask.filter(ImageFilter.GaussianBlur(blur * SS)).point(lambda v: v * alpha // 255)
        sh.putalpha(m)
        moved = self.layer()
        moved.paste(sh, (offset[0] * SS, offset[1] * SS))
        self.put(moved)

    def save(self, path):
        out = self.img.resize((self.w, self.h), Image.LANCZOS)
        out.save(path)
        return out


def heart(cx, cy, r):
    """A heart outline as a polygon, centred at (cx, cy), about 2r wide."""
    pts = []
    for i in range(120):
        t = 2 * math.pi * i / 120
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        pts.append((cx + x * r / 17.0, cy - y * r / 17.0))
    return pts


def star(cx, cy, r_out, r_in, n=5, rot=-math.pi / 2):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = rot + math.pi * i / n
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


# ---------------------------------------------------------------- awards

METALS = {
    "gold": ((255, 246, 178), (236, 178, 26), (140, 92, 8), (200, 40, 50)),
    "silver": ((255, 255, 255), (196, 204, 214), (104, 112, 126), (40, 80, 170)),
    "bronze": ((255, 214, 170), (205, 124, 64), (110, 58, 24), (30, 120, 70)),
}


def medal(c, cell, metal):
    x0, y0, x1, y1 = cell
    w, h = x1 - x0, y1 - y0
    light, mid, dark, ribbon = METALS[metal]
    cx = (x0 + x1) / 2
    r = min(w, h * 0.68) / 2 - 3
    my = y1 - r - 4
    # Ribbon: two tails meeting behind the medal.
    for side in (-1, 1):
        poly = [(cx + side * r * 0.15, y0 + 2), (cx + side * r * 0.75, y0 + 2),
                (cx + side * r * 0.35, my - r * 0.2), (cx - side * r * 0.05, my - r * 0.2)]
        m = c.shape_mask("poly", poly)
        c.put(c.vertical((x0, y0, x1, my), lerp(ribbon, (255, 255, 255), 0.25), lerp(ribbon, (0, 0, 0), 0.35)), m)
        stripe = [(cx + side * r * 0.38, y0 + 2), (cx + side * r * 0.52, y0 + 2),
                  (cx + side * r * 0.2, my - r * 0.3), (cx + side * r * 0.07, my - r * 0.3)]
        c.put(c.fill((255, 255, 255, 150)), c.shape_mask("poly", stripe))
    disc = (cx - r, my - r, cx + r, my + r)
    m = c.shape_mask("ellipse", disc)
    c.shadow(m, (0, 2), 3, 140)
    c.put(c.radial(disc, light + (255,), dark + (255,), (0.35, 0.3)), m)
    inner = (cx - r * 0.78, my - r * 0.78, cx + r * 0.78, my + r * 0.78)
    c.put(c.radial(inner, mid + (255,), lerp(mid, dark, 0.5) + (255,), (0.6, 0.65)), c.shape_mask("ellipse", inner))
    # Embossed heart: a light edge, then the body.
    hm = c.shape_mask("poly", heart(cx - 0.8, my - 0.8, r * 0.5))
    c.put(c.fill(light + (230,)), hm)
    c.put(c.radial(inner, lerp(light, mid, 0.3) + (255,), lerp(mid, dark, 0.2) + (255,), (0.4, 0.3)),
          c.shape_mask("poly", heart(cx + 0.6, my + 0.6, r * 0.46)))
    # Shine.
    shine = (cx - r * 0.7, my - r * 0.85, cx + r * 0.1, my - r * 0.25)
    c.put(c.fill((255, 255, 255, 70)), c.shape_mask("ellipse", shine).filter(ImageFilter.GaussianBlur(2 * SS)))


def locked_medal(c, cell):
    x0, y0, x1, y1 = cell
    w = x1 - x0
    cx = (x0 + x1) / 2
    r = w / 2 - 6
    my = y1 - r - 6
    disc = (cx - r, my - r, cx + r, my + r)
    m = c.shape_mask("ellipse", disc)
    c.put(c.radial(disc, (150, 150, 150, 255), (60, 60, 60, 255)), m)
    inner = (cx - r * 0.8, my - r * 0.8, cx + r * 0.8, my + r * 0.8)
    c.put(c.radial(inner, (110, 110, 110, 255), (70, 70, 70, 255), (0.6, 0.6)), c.shape_mask("ellipse", inner))
    # Padlock.
    bw, bh = r * 0.9, r * 0.7
    body = (cx - bw / 2, my - bh * 0.15, cx + bw / 2, my + bh * 0.85)
    shackle = c.layer()
    ImageDraw.Draw(shackle).arc(c.s((cx - bw * 0.32, my - bh * 0.95, cx + bw * 0.32, my + bh * 0.2)), 180, 360,
                                fill=(225, 225, 225, 255), width=int(r * 0.14 * SS))
    c.put(shackle)
    c.put(c.vertical(body, (235, 235, 235, 255), (160, 160, 160, 255)), c.shape_mask("rrect", body, r=r * 0.1))
    hole = (cx - r * 0.08, my + bh * 0.2, cx + r * 0.08, my + bh * 0.42)
    c.put(c.fill((60, 60, 60, 255)), c.shape_mask("ellipse", hole))
    # A chain hanging above, where the ribbon would be.
    for i in range(4):
        yy = y0 + 6 + i * (my - r - y0 - 8) / 4
        link = c.layer()
        ImageDraw.Draw(link).ellipse(c.s((cx - 5, yy, cx + 5, yy + 14)), outline=(170, 170, 170, 255), width=2 * SS)
        c.put(link)


def unlocked_medal(c, cell):
    x0, y0, x1, y1 = cell
    w = x1 - x0
    cx = (x0 + x1) / 2
    r = w / 2 - 6
    my = y1 - r - 6
    disc = (cx - r, my - r, cx + r, my + r)
    ring = c.layer()
    ImageDraw.Draw(ring).ellipse(c.s(disc), outline=(235, 240, 250, 255), width=int(r * 0.12 * SS))
    c.put(ring)
    inner = (cx - r * 0.82, my - r * 0.82, cx + r * 0.82, my + r * 0.82)
    c.put(c.radial(inner, (120, 150, 200, 200), (40, 60, 110, 200)), c.shape_mask("ellipse", inner))
    c.put(c.fill((255, 255, 255, 235)), c.shape_mask("poly", star(cx, my, r * 0.55, r * 0.23)))
    # An open ribbon loop above.
    loop = c.layer()
    ImageDraw.Draw(loop).arc(c.s((cx - r * 0.5, y0 + 4, cx + r * 0.5, my - r + 10)), 180, 360,
                             fill=(235, 240, 250, 255), width=int(r * 0.1 * SS))
    c.put(loop)
    for side in (-1, 1):
        c.put(c.fill((235, 240, 250, 255)), c.shape_mask("poly", [
            (cx + side * r * 0.5 - 2, (y0 + my - r) / 2 + 2), (cx + side * r * 0.5 + 2, (y0 + my - r) / 2 + 2),
            (cx + side * r * 0.12 + 2, my - r + 2), (cx + side * r * 0.12 - 2, my - r + 2)]))


def popup_box(c, cell):
    x0, y0, x1, y1 = cell
    box = (x0 + 2, y0 + 2, x1 - 2, y1 - 2)
    m = c.shape_mask("rrect", box, r=22)
    c.put(c.vertical(box, (34, 44, 78, 235), (12, 16, 34, 235)), m)
    edge = c.layer()
    d = ImageDraw.Draw(edge)
    d.rounded_rectangle(c.s(box), radius=22 * SS, outline=(232, 190, 80, 255), width=4 * SS)
    d.rounded_rectangle(c.s((box[0] + 7, box[1] + 7, box[2] - 7, box[3] - 7)), radius=16 * SS,
                        outline=(255, 236, 170, 90), width=1 * SS)
    c.put(edge)
    top = (box[0] + 10, box[1] + 6, box[2] - 10, box[1] + 40)
    c.put(c.vertical(top, (255, 255, 255, 40), (255, 255, 255, 0)), c.shape_mask("rrect", top, r=14))


def awards(out):
    c = Canvas(512, 512)
    px = lambda l, t, r, b: (l * 512, t * 512, r * 512, b * 512)
    medal(c, px(0.013671875, 0.0078125, 0.3046875, 0.294921875), "gold")
    medal(c, px(0.349609375, 0.0078125, 0.642578125, 0.294921875), "silver")
    medal(c, px(0.6953125, 0.0078125, 0.98828125, 0.294921875), "bronze")
    locked_medal(c, px(0.046875, 0.30859375, 0.265625, 0.603515625))
    unlocked_medal(c, px(0.28125, 0.30859375, 0.5390625, 0.603515625))
    popup_box(c, px(0.5, 0.75, 1.0, 1.0))
    c.save(os.path.join(out, "Awards.png"))


# ---------------------------------------------------------------- battery

def clip(c, mask, x0=None, x1=None, y0=None, y1=None):
    """The mask with everything outside the given band cleared."""
    m = mask.copy()
    W, H = m.size
    if x0 is not None:
        m.paste(0, (0, 0, max(0, int(x0 * SS)), H))
    if x1 is not None:
        m.paste(0, (min(W, int(x1 * SS)), 0, W, H))
    if y0 is not None:
        m.paste(0, (0, 0, W, max(0, int(y0 * SS))))
    if y1 is not None:
        m.paste(0, (0, min(H, int(y1 * SS)), W, H))
    return m


def battery(out):
    W = H = 512
    c = Canvas(W, H)
    outline = (235, 238, 242, 255)
    inside = (28, 32, 38, 210)
    green_top, green_bottom = (170, 250, 140, 255), (40, 160, 50, 255)
    t = 8  # outline thickness

    def body(box, interior, r=16, **band):
        c.put(c.fill(outline), clip(c, c.shape_mask("rrect", box, r=r), **band))
        inner = (box[0] + t, box[1] + t, box[2] - t, box[3] - t)
        fill = c.vertical(inner, green_top, green_bottom) if interior == "green" else c.fill(inside)
        c.put(fill, clip(c, c.shape_mask("rrect", inner, r=r - 6), **band))
        if interior == "green":
            c.put(c.vertical((inner[0], inner[1], inner[2], (inner[1] + inner[3]) / 2), (255, 255, 255, 80),
                             (255, 255, 255, 0)), clip(c, c.shape_mask("rrect", inner, r=r - 6), **band))

    # Horizontal band v 0.51..0.74: filled u 0..0.25 (rounded left end, open
    # right), empty u 0.278..0.46 (open both ends) with its rounded left end
    # from u 0.244, cap u 0.46..0.5 (the body's right end and the terminal).
    y0, y1 = 0.51 * H + 2, 0.74 * H - 2
    body((2, y0, 0.25 * W + 40, y1), "green", x1=0.244 * W)
    body((0.244 * W, y0, 0.46 * W + 40, y1), "empty", x0=0.244 * W, x1=0.46 * W - 2)
    cx0 = 0.46 * W
    body((cx0 - 40, y0, cx0 + 8, y1), "empty", r=12, x0=cx0 - 2, x1=cx0 + 10)
    c.put(c.fill(outline), clip(c, c.shape_mask("rrect", (cx0 - 40, y0, cx0 + 8, y1), r=12), x0=cx0 - 2, x1=cx0 + 1))
    mid = (y0 + y1) / 2
    c.put(c.fill(outline), clip(c, c.shape_mask("rrect", (cx0 + 4, mid - 22, 0.5 * W - 1, mid + 22), r=5),
                                 x0=cx0 + 9, x1=0.5 * W))
    # Vertical band u 0.005..0.245: cap v 0..0.04 (the terminal), empty
    # v 0.04..0.244 (rounded top, rounded bottom end from 0.2), filled
    # v 0.31..0.5 (full outline).
    x0, x1 = 0.005 * W + 2, 0.245 * W - 2
    mx = (x0 + x1) / 2
    c.put(c.fill(outline), clip(c, c.shape_mask("rrect", (mx - 22, 3, mx + 22, 0.04 * H + 10), r=5),
                                 y1=0.04 * H))
    body((x0, 0.04 * H, x1, 0.244 * H), "empty", y0=0.04 * H, y1=0.244 * H)
    body((x0, 0.31 * H, x1, 0.5 * H - 2), "green", y0=0.31 * H, y1=0.5 * H)
    img = c.img.resize((W, H), Image.LANCZOS)
    img.save(os.path.join(out, "Battery.tga"), compression="tga_rle")


# ---------------------------------------------------------------- platforms

PLATFORMS = [  # row, column, letter shown, label, colour
    (0, 0, "M", "Mac", (120, 130, 145)), (0, 1, "W", "PC", (30, 110, 200)),
    (0, 2, "I", "iPhone", (70, 70, 80)), (0, 3, "P", "iPad", (90, 90, 105)),
    (1, 0, "A", "Android", (90, 170, 60)), (1, 1, "L", "Linux", (230, 170, 30)),
    (1, 2, "R", "RT", (40, 90, 170)), (1, 3, "S", "Server", (150, 60, 60)),
    (2, 0, "F", "Kindle", (230, 130, 30)), (2, 1, "r", "Phone", (120, 60, 170)),
    (2, 2, "B", "BlackBerry", (40, 40, 40)), (2, 3, "b", "PlayBook", (60, 60, 70)),
]


def platforms(out):
    S = 512
    c = Canvas(S, S)
    cell = S / 4
    for row, col, letter, label, colour in PLATFORMS:
        x0, y0 = col * cell + 0.01 * S + 2, row * cell + 0.01 * S + 2
        x1, y1 = (col + 1) * cell - 0.01 * S - 2, (row + 1) * cell - 0.01 * S - 2
        box = (x0, y0, x1, y1)
        m = c.shape_mask("rrect", box, r=22)
        c.put(c.vertical(box, lerp(colour, (255, 255, 255), 0.35) + (255,), lerp(colour, (0, 0, 0), 0.3) + (255,)), m)
        rim = c.layer()
        ImageDraw.Draw(rim).rounded_rectangle(c.s(box), radius=22 * SS, outline=(255, 255, 255, 200), width=3 * SS)
        c.put(rim)
        cx = (x0 + x1) / 2
        c.text((cx + 2, y0 + 52), letter, 64, (0, 0, 0, 90))
        c.text((cx, y0 + 50), letter, 64, (255, 255, 255, 255))
        c.text((cx, y1 - 18), label, 15 if len(label) < 8 else 12, (255, 255, 255, 230))
    c.save(os.path.join(out, "Platform.png"))


# ---------------------------------------------------------------- player icons

# Width factor, height factor, x shift, y shift of each hair style (1 to 18),
# as the program places the hair over the head.
HAIR_ADJUSTS = [(1.1, 0.6, 0, 0.02), (1.2, 0.6, 0, 0.01), (1.3, 0.35, 0, -0.13), (1.1, 0.7, 0, 0), (1.2, 0.7, 0, 0),
                (1.2, 0.76, 0, -0.08), (1.18, 1.1, 0.02, 0.05), (1.2, 0.8, 0, 0), (1.2, 1.5, 0, 0.15),
                (1.3, 1.6, 0.04, 0.08), (1.8, 1.6, 0.03, 0), (1.3, 1.8, 0, 0.1), (1.4, 1.5, 0, 0.25),
                (1.1, 1.5, 0.01, 0.12), (1.6, 2, 0, 0.15), (1.6, 1.8, 0, 0.23), (1.3, 1.6, 0, 0.15),
                (1.5, 2.2, 0.01, 0)]

HAIR_CELLS = [(0, 0.32, 0.125, 0.375), (0.125, 0.32, 0.25, 0.375), (0.25, 0.34, 0.375, 0.375),
              (0, 0.25, 0.125, 0.32), (0.125, 0.25, 0.25, 0.32), (0.25, 0.25, 0.375, 0.34),
              (0.625, 0.375, 0.75, 0.5), (0.375, 0.25, 0.5, 0.375), (0.25, 0.375, 0.375, 0.5),
              (0.5, 0.25, 0.625, 0.375), (0.625, 0.25, 0.75, 0.375), (0.75, 0.25, 0.875, 0.375),
              (0.875, 0.25, 1, 0.375), (0, 0.375, 0.125, 0.5), (0.125, 0.375, 0.25, 0.5),
              (0.375, 0.375, 0.5, 0.5), (0.5, 0.375, 0.625, 0.5), (0.75, 0.375, 0.875, 0.5)]


def player_icons(out):
    S = 512
    c = Canvas(S, S)
    white = (255, 255, 255, 255)
    shade = (215, 215, 215, 255)
    # Bodies: shoulders and chest (1), and a jacket with a collar (2).
    for i, (l, t, r, b) in enumerate([(0, 0, 0.25, 0.25), (0.25, 0, 0.5, 0.25)]):
        x0, y0, x1, y1 = l * S, t * S, r * S, b * S
        body = (x0 + 6, y0 + 20, x1 - 6, y1 + 60)
        m = c.shape_mask("ellipse", body)
        m.paste(0, (0, int(y1 * SS), m.size[0], m.size[1]))
        c.put(c.vertical((x0, y0, x1, y1), white, shade), m)
        if i == 1:
            cx = (x0 + x1) / 2
            for side in (-1, 1):
                c.put(c.fill((150, 150, 150, 255)), c.shape_mask("poly", [
                    (cx, y0 + 60), (cx + side * 30, y0 + 22), (cx + side * 16, y0 + 22)]))
            c.put(c.fill((170, 170, 170, 255)), c.shape_mask("poly", [(cx - 3, y0 + 60), (cx + 3, y0 + 60),
                                                                      (cx + 3, y1), (cx - 3, y1)]))
    # Head.
    head = (0.5 * S + 3, 3, 0.625 * S - 3, 0.125 * S - 3)
    c.put(c.radial(head, white, shade, (0.4, 0.35)), c.shape_mask("ellipse", head))
    # Faces: eyes and mouths, in dark ink.
    ink = (40, 30, 30, 255)
    faces = [(x * 0.125, 0.5, x * 0.125 + 0.125, 0.625) for x in range(7)] + [(0.875, 0.875, 1, 1)]
    for n, (l, t, r, b) in enumerate(faces):
        x0, y0, x1, y1 = l * S, t * S, r * S, b * S
        cx = (x0 + x1) / 2
        d = c.layer()
        dd = ImageDraw.Draw(d)
        ey = y0 + 24
        for side in (-1, 1):
            ex = cx + side * 12
            if n == 3:  # wink
                if side < 0:
                    dd.line(c.s((ex - 5, ey, ex + 5, ey)), fill=ink, width=3 * SS)
                    continue
            if n == 6:  # sunglasses
                dd.rounded_rectangle(c.s((ex - 9, ey - 6, ex + 9, ey + 6)), radius=4 * SS, fill=ink)
                continue
            dd.ellipse(c.s((ex - 4, ey - 5, ex + 4, ey + 5)), fill=ink)
        if n == 6:
            dd.line(c.s((cx - 3, ey - 2, cx + 3, ey - 2)), fill=ink, width=2 * SS)
        my = y0 + 44
        if n in (0, 3, 6):
            dd.arc(c.s((cx - 14, my - 14, cx + 14, my + 6)), 20, 160, fill=ink, width=3 * SS)
        elif n == 1:
            dd.chord(c.s((cx - 14, my - 12, cx + 14, my + 10)), 0, 180, fill=ink)
        elif n == 2:
            dd.line(c.s((cx - 10, my, cx + 10, my)), fill=ink, width=3 * SS)
        elif n == 4:
            dd.ellipse(c.s((cx - 6, my - 6, cx + 6, my + 6)), outline=ink, width=3 * SS)
        elif n == 5:
            dd.arc(c.s((cx - 14, my, cx + 14, my + 16)), 200, 340, fill=ink, width=3 * SS)
        else:
            dd.line(c.s((cx - 12, my + 2, cx + 12, my - 4)), fill=ink, width=3 * SS)
        c.put(d)
    # Badges: round emblems with suits and symbols.
    badges = [(x * 0.125, 0.75, x * 0.125 + 0.125, 0.875) for x in range(8)]
    colours = [(200, 40, 50), (30, 30, 30), (200, 40, 50), (30, 30, 30), (230, 180, 40), (40, 120, 200),
               (60, 160, 80), (140, 70, 180)]
    for n, (l, t, r, b) in enumerate(badges):
        x0, y0, x1, y1 = l * S + 6, t * S + 6, r * S - 6, b * S - 6
        cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
        disc = (x0, y0, x1, y1)
        c.put(c.radial(disc, (255, 255, 255, 255), (200, 200, 205, 255)), c.shape_mask("ellipse", disc))
        col = colours[n] + (255,)
        if n == 0:
            c.put(c.fill(col), c.shape_mask("poly", heart(cx, cy, 17)))
        elif n == 2:
            c.put(c.fill(col), c.shape_mask("poly", [(cx, cy - 20), (cx + 15, cy), (cx, cy + 20), (cx - 15, cy)]))
        elif n in (1, 3):
            pts = heart(cx, cy - 2, 16)
            pts = [(2 * cx - x, 2 * cy - y - 4) for x, y in pts]
            c.put(c.fill(col), c.shape_mask("poly", pts))
            if n == 3:  # club: three leaves over the spade's stem
                for ox, oy in ((0, -9), (-9, 3), (9, 3)):
                    c.put(c.fill(col), c.shape_mask("ellipse", (cx + ox - 8, cy + oy - 8, cx + ox + 8, cy + oy + 8)))
            c.put(c.fill(col), c.shape_mask("poly", [(cx - 3, cy + 6), (cx + 3, cy + 6), (cx + 8, cy + 20),
                                                     (cx - 8, cy + 20)]))
        else:
            c.put(c.fill(col), c.shape_mask("poly", star(cx, cy, 19 - (n % 2) * 2, 8, 5 + (n - 4))))
    # The shared last cell: a gold star (face 8 and badge 9).
    l, t = 0.875 * S, 0.875 * S
    c.put(c.fill((245, 200, 40, 255)), c.shape_mask("poly", star(l + 32, t + 33, 28, 12)))
    # Hair: white shapes (tinted by the hair colour) filling each cell.
    for n, (l, t, r, b) in enumerate(HAIR_CELLS):
        x0, y0, x1, y1 = l * S + 1, t * S + 1, r * S - 1, b * S - 1
        w, h = x1 - x0, y1 - y0
        cx = (x0 + x1) / 2
        hair = c.vertical((x0, y0, x1, y1), (255, 255, 255, 255), (205, 205, 205, 255))
        if h < 40:  # caps of short hair: a dome, fringes by style
            m = c.shape_mask("ellipse", (x0, y0, x1, y1 + h))
            if n % 3 == 1:
                m2 = c.shape_mask("poly", [(x0 + w * i / 6, y1 - (6 if i % 2 else 0)) for i in range(7)] +
                                  [(x1, y1 + 4), (x0, y1 + 4)])
                from PIL import ImageChops
                m = ImageChops.subtract(m, m2)
        else:  # longer styles: a dome with the sides hanging down
            m = c.shape_mask("ellipse", (x0, y0, x1, y0 + h * 0.9))
            side = min(w * 0.28, 20)
            drop = 0.4 + 0.1 * (n % 5)
            m2 = c.shape_mask("rrect", (x0, y0 + h * 0.3, x0 + side, y0 + h * (0.5 + drop)), r=8)
            m3 = c.shape_mask("rrect", (x1 - side, y0 + h * 0.3, x1, y0 + h * (0.5 + drop)), r=8)
            from PIL import ImageChops
            m = ImageChops.lighter(ImageChops.lighter(m, m2), m3)
            if n in (9, 12, 15):  # a bun on top
                m = ImageChops.lighter(m, c.shape_mask("ellipse", (cx - 12, y0, cx + 12, y0 + 22)))
        # Leave the face free: where the face sits under this style, in cell fractions.
        wf, hf, xs, ys = HAIR_ADJUSTS[n]
        top = -0.1237 - ys
        fy0, fy1 = (0.2 - top) / hf, (1.25 - top) / hf
        left = -wf / 2 + xs
        fx0, fx1 = (-0.34 - left) / wf, (0.34 - left) / wf
        from PIL import ImageChops
        hole = c.shape_mask("ellipse", (x0 + fx0 * w, y0 + fy0 * h, x0 + fx1 * w, y0 + fy1 * h))
        m = ImageChops.subtract(m, hole)
        c.put(hair, m)
        strands = c.layer()
        ds = ImageDraw.Draw(strands)
        for k in range(5):
            xx = x0 + w * (k + 1) / 6
            ds.line(c.s((xx, y0 + h * 0.15, xx + (k - 2) * 2, y0 + h * 0.45)), fill=(170, 170, 170, 120),
                    width=1 * SS)
        c.put(strands, m)
    c.save(os.path.join(out, "PlayerIcons.png"))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "Resources")
    os.makedirs(out, exist_ok=True)
    awards(out)
    battery(out)
    platforms(out)
    player_icons(out)


if __name__ == "__main__":
    main()
