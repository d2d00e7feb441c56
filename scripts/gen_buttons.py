#!/usr/bin/python3
"""Paints Resources/Buttons.png, the picture every texture button of the game
draws from. The rectangles come from Hearts/ALL/MWin/HeartsLookTable.h, the
same table the program registers, and the script checks that every state
rectangle of that table lands on a finished picture.

Usage: scripts/gen_buttons.py [output.png]
"""
import os
import re
import sys

from PIL import Image, ImageDraw, ImageFilter

SIZE = 512
SS = 4  # supersampling for smooth edges
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TABLE = os.path.join(ROOT, "Hearts", "ALL", "MWin", "HeartsLookTable.h")


def read_table():
    rows = []
    pat = re.compile(r'^HEARTS_TEXBUT\("([^"]+)",\s*(-?\d+),\s*"([^"]*)",(.*)\)\s*$')
    for line in open(TABLE, encoding="ascii"):
        m = pat.match(line.strip())
        if not m:
            continue
        states = []
        for s in re.findall(r"R\(([^)]*)\)|\bN\b(?!C)", m.group(4)):
            states.append(tuple(float(v) for v in s.split(",")) if s else None)
        rows.append((m.group(1), int(m.group(2)), states[:4]))
    if len(rows) != 51:
        sys.exit("expected 51 texture buttons in %s, found %d" % (TABLE, len(rows)))
    return rows


def lerp(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(len(a)))


class Painter:
    def __init__(self):
        self.img = Image.new("RGBA", (SIZE * SS, SIZE * SS), (0, 0, 0, 0))

    def px(self, box):
        return [int(round(v * SS)) for v in box]

    def layer(self):
        return Image.new("RGBA", self.img.size, (0, 0, 0, 0))

    def mask(self, box, radius):
        m = Image.new("L", self.img.size, 0)
        ImageDraw.Draw(m).rounded_rectangle(self.px(box), radius=radius * SS, fill=255)
        return m

    def gradient(self, box, top, bottom, mid=None):
        x0, y0, x1, y1 = self.px(box)
        g = self.layer()
        d = ImageDraw.Draw(g)
        h = max(1, y1 - y0)
        for y in range(y0, y1):
            t = (y - y0) / h
            if mid is not None:
                c = lerp(top, mid, t * 2) if t < 0.5 else lerp(mid, bottom, (t - 0.5) * 2)
            else:
                c = lerp(top, bottom, t)
            d.line([(x0, y), (x1, y)], fill=c)
        return g

    def paste(self, layer, mask):
        self.img.paste(layer, (0, 0), mask)

    def shadow(self, box, radius, spread=2.0, alpha=110):
        m = self.mask((box[0] + 0.5, box[1] + 1.2, box[2] + 0.5, box[3] + 1.2), radius)
        m = m.filter(ImageFilter.GaussianBlur(spread * SS))
        sh = Image.new("RGBA", self.img.size, (0, 0, 0, alpha))
        self.img.alpha_composite(Image.composite(sh, self.layer(), m))

    def bevel_box(self, box, radius, rim, top, bottom, mid=None, rim_w=1.5, gloss=0.35,
                  inner_shadow=False, shadow=True):
        """A rounded box: soft shadow, rim, gradient face, glossy top highlight."""
        if shadow:
            self.shadow(box, radius)
        self.paste(self.gradient(box, lerp(rim, (255, 255, 255, 255), 0.25), rim), self.mask(box, radius))
        inner = (box[0] + rim_w, box[1] + rim_w, box[2] - rim_w, box[3] - rim_w)
        self.paste(self.gradient(inner, top, bottom, mid), self.mask(inner, max(0.5, radius - rim_w)))
        if gloss > 0:
            gh = (inner[3] - inner[1]) * 0.45
            gbox = (inner[0] + 1, inner[1] + 0.6, inner[2] - 1, inner[1] + gh)
            g = self.gradient(gbox, (255, 255, 255, int(255 * gloss)), (255, 255, 255, 0))
            m = self.mask(gbox, max(0.5, radius - rim_w - 1))
            self.img.alpha_composite(Image.composite(g, self.layer(), m))
        if inner_shadow:
            m = self.mask(inner, max(0.5, radius - rim_w))
            edge = m.filter(ImageFilter.GaussianBlur(1.6 * SS))
            dark = Image.new("RGBA", self.img.size, (20, 14, 6, 120))
            ring = Image.eval(edge, lambda v: 255 - v)
            ring = Image.composite(ring, Image.new("L", self.img.size, 0), m)
            self.img.alpha_composite(Image.composite(dark, self.layer(), ring))

    def polygon(self, pts, fill, outline=None, width=1.0):
        d = ImageDraw.Draw(self.img)
        d.polygon([(x * SS, y * SS) for x, y in pts], fill=fill)
        if outline:
            d.line([(x * SS, y * SS) for x, y in pts + pts[:1]], fill=outline,
                   width=int(width * SS), joint="curve")

    def lines(self, pts, fill, width):
        ImageDraw.Draw(self.img).line([(x * SS, y * SS) for x, y in pts], fill=fill,
                                      width=int(width * SS), joint="curve")

    def done(self):
        return self.img.resize((SIZE, SIZE), Image.LANCZOS)


# Palette: deep felt green panels with brass rims, walnut fields, ruby
# titles. Every control's text is light (white at 0.7), so the fields, the
# second panel and the slider thumbs under it are dark enough to read it.
BRASS = (176, 138, 62, 255)
BRASS_DARK = (112, 82, 34, 255)
FELT_TOP = (36, 92, 70, 240)
FELT_MID = (22, 66, 50, 240)
FELT_BOT = (14, 46, 36, 244)
CREAM_TOP = (250, 243, 222, 255)
CREAM_BOT = (226, 212, 178, 255)
RUBY_TOP = (176, 46, 52, 255)
RUBY_BOT = (104, 18, 28, 255)
GREEN_BTN_TOP = (92, 164, 96, 255)
GREEN_BTN_BOT = (30, 96, 46, 255)
GOLD_TOP = (236, 190, 92, 255)
GOLD_BOT = (168, 112, 28, 255)
WALNUT_TOP = (104, 84, 60, 255)
WALNUT_BOT = (60, 46, 32, 255)
LEATHER_TOP = (84, 66, 46, 255)
LEATHER_BOT = (46, 36, 26, 255)
BRONZE_TOP = (150, 112, 52, 255)
BRONZE_BOT = (92, 64, 24, 255)


def u(v):
    return v * SIZE


def paint(p):
    # Main framed panel (top-left quarter): window backs, boxes, open lists.
    p.bevel_box((u(0.004), u(0.004), u(0.246), u(0.246)), 9, BRASS, FELT_TOP, FELT_BOT, FELT_MID,
                rim_w=3, gloss=0.12, shadow=False)
    # A soft sheen in the header part so that stretched backs read as lit from above.
    sheen = p.gradient((u(0.01), u(0.01), u(0.24), u(0.11)), (255, 255, 255, 40), (255, 255, 255, 0))
    p.img.alpha_composite(Image.composite(sheen, p.layer(), p.mask((u(0.01), u(0.01), u(0.24), u(0.11)), 6)))

    # Second panel: dark leather with a brass frame.
    p.bevel_box((u(0.258), u(0.004), u(0.493), u(0.246)), 14, BRASS, LEATHER_TOP, LEATHER_BOT,
                rim_w=4, gloss=0.2, shadow=False)
    p.lines([(u(0.28), u(0.03)), (u(0.47), u(0.03))], (176, 138, 62, 120), 1)

    # Title strip, and the heading strip below it.
    p.bevel_box((u(0.002), u(0.256), u(0.248), u(0.309)), 6, BRASS, RUBY_TOP, RUBY_BOT, rim_w=1.6,
                gloss=0.35, shadow=False)
    p.bevel_box((u(0.002), u(0.316), u(0.248), u(0.368)), 5, BRASS_DARK, (60, 120, 92, 255),
                (24, 70, 52, 255), rim_w=1.4, gloss=0.25, shadow=False)

    # Close box: a ruby square with a white cross.
    p.bevel_box((u(0.004), u(0.378), u(0.059), u(0.433)), 5, (90, 16, 20, 255), (220, 70, 70, 255),
                (140, 24, 30, 255), rim_w=1.2, gloss=0.4, shadow=False)
    cx0, cy0, cx1, cy1 = u(0.016), u(0.390), u(0.047), u(0.421)
    p.lines([(cx0, cy0), (cx1, cy1)], (255, 255, 255, 240), 3)
    p.lines([(cx0, cy1), (cx1, cy0)], (255, 255, 255, 240), 3)

    # Hide (back) button strip.
    p.bevel_box((u(0.003), u(0.440), u(0.247), u(0.496)), 9, BRASS_DARK, (74, 118, 160, 255),
                (30, 62, 104, 255), rim_w=1.5, gloss=0.4, shadow=False)

    # Round arrow buttons (left-pointing) in four states; "ArrowR" mirrors them.
    states = [((86, 150, 104, 255), (28, 88, 50, 255), BRASS, 0.4),
              ((120, 196, 136, 255), (44, 124, 70, 255), GOLD_BOT, 0.5),
              ((24, 78, 44, 255), (64, 128, 84, 255), BRASS_DARK, 0.1),
              ((150, 150, 150, 255), (96, 96, 96, 255), (110, 110, 110, 255), 0.2)]
    for i, (top, bot, rim, gloss) in enumerate(states):
        x0 = u(0.125 * i) + 4
        box = (x0, u(0.632) + 2, x0 + u(0.125) - 9, u(0.870))
        p.bevel_box(box, 12, rim, top, bot, rim_w=2, gloss=gloss, shadow=False)
        cx, cy = (box[0] + box[2]) / 2, (box[1] + box[3]) / 2
        w = (box[2] - box[0]) * 0.22
        h = (box[3] - box[1]) * 0.26
        col = (255, 250, 235, 255) if i != 3 else (210, 210, 210, 255)
        p.polygon([(cx - w, cy), (cx + w * 0.8, cy - h), (cx + w * 0.8, cy + h)], col,
                  outline=(40, 30, 10, 160), width=1)

    # Scroll track (horizontal groove).
    p.bevel_box((u(0.503), u(0.130), u(0.747), u(0.182)), 10, (60, 44, 20, 255), (34, 30, 24, 255),
                (70, 60, 44, 255), rim_w=1.2, gloss=0.05, inner_shadow=True, shadow=False)

    # Fields: edit normal, edit pressed / highlighted rows, field normal, field pressed.
    fields = [(0.250, 0.311, WALNUT_TOP, WALNUT_BOT, BRASS_DARK, 0.1),
              (0.313, 0.373, (138, 110, 66, 255), (92, 70, 38, 255), GOLD_BOT, 0.2),
              (0.376, 0.437, WALNUT_TOP, WALNUT_BOT, BRASS, 0.15),
              (0.439, 0.499, GOLD_TOP, GOLD_BOT, BRASS_DARK, 0.35)]
    for y0, y1, top, bot, rim, gloss in fields:
        p.bevel_box((u(0.502), u(y0) + 0.5, u(0.748), u(y1) - 0.5), 4, rim, top, bot, rim_w=1.2,
                    gloss=gloss, inner_shadow=True, shadow=False)

    # Horizontal scroll thumb, vertical thumb, vertical track (also column
    # divider). The thumbs are bronze under a gold rim: a slider's label is
    # drawn over its thumb and stays readable there.
    p.bevel_box((u(0.507), u(0.505), u(0.618), u(0.562)), 12, GOLD_TOP, BRONZE_TOP, BRONZE_BOT,
                rim_w=1.6, gloss=0.35, shadow=False)
    p.bevel_box((u(0.689), u(0.508), u(0.745), u(0.746)), 12, (60, 44, 20, 255), (34, 30, 24, 255),
                (70, 60, 44, 255), rim_w=1.2, gloss=0.05, inner_shadow=True, shadow=False)
    p.bevel_box((u(0.629), u(0.509), u(0.681), u(0.615)), 12, GOLD_TOP, BRONZE_TOP, BRONZE_BOT,
                rim_w=1.6, gloss=0.35, shadow=False)

    # Check boxes: empty and ticked.
    for x0, ticked in ((0.500, False), (0.563, True)):
        box = (u(x0) + 2, u(0.565) + 1, u(x0 + 0.062) - 2, u(0.623) - 1)
        p.bevel_box(box, 5, BRASS_DARK, CREAM_TOP, CREAM_BOT, rim_w=1.6, gloss=0.2,
                    inner_shadow=True, shadow=False)
        if ticked:
            x, y, w, h = box[0], box[1], box[2] - box[0], box[3] - box[1]
            p.lines([(x + w * 0.22, y + h * 0.52), (x + w * 0.43, y + h * 0.74),
                     (x + w * 0.80, y + h * 0.26)], (30, 110, 50, 255), 4)

    # Push buttons in four states: normal, active, pressed, disabled.
    push = [(GREEN_BTN_TOP, GREEN_BTN_BOT, BRASS, 0.45),
            ((128, 204, 128, 255), (44, 130, 66, 255), GOLD_TOP, 0.55),
            ((22, 76, 38, 255), (72, 140, 84, 255), BRASS_DARK, 0.12),
            ((150, 156, 150, 255), (98, 104, 98, 255), (120, 120, 112, 255), 0.25)]
    rows = [(0.005, 0.058), (0.068, 0.12), (0.13, 0.183), (0.192, 0.246)]
    for (top, bot, rim, gloss), (y0, y1) in zip(push, rows):
        p.bevel_box((u(0.754), u(y0) + 0.5, u(0.996), u(y1) - 0.5), 8, rim, top, bot, rim_w=1.8,
                    gloss=gloss, shadow=False)

    # Black and white rounded squares; the white one also gives thin lines.
    p.bevel_box((u(0.650), u(0.775), u(0.725), u(0.850)), 5, (0, 0, 0, 255), (16, 16, 18, 250),
                (0, 0, 0, 250), rim_w=0.8, gloss=0.06, shadow=False)
    p.bevel_box((u(0.775), u(0.775), u(0.850), u(0.850)), 5, (236, 236, 236, 255),
                (255, 255, 255, 255), (246, 246, 246, 255), rim_w=0.8, gloss=0.0, shadow=False)

    # Start button: a glossy ruby lozenge.
    p.bevel_box((u(0.880), u(0.753), u(0.996), u(0.869)), 18, BRASS, (214, 72, 64, 255),
                (120, 20, 26, 255), rim_w=2, gloss=0.5, shadow=False)

    # Up and down arrows.
    for x0, up in ((0.752, True), (0.877, False)):
        box = (u(x0) + 1, u(0.877) + 1, u(x0 + 0.122) - 1, u(0.998) - 1)
        p.bevel_box(box, 12, BRASS, GREEN_BTN_TOP, GREEN_BTN_BOT, rim_w=2, gloss=0.4, shadow=False)
        cx, cy = (box[0] + box[2]) / 2, (box[1] + box[3]) / 2
        w, h = (box[2] - box[0]) * 0.26, (box[3] - box[1]) * 0.2
        pts = [(cx, cy - h), (cx + w, cy + h), (cx - w, cy + h)] if up else \
              [(cx, cy + h), (cx + w, cy - h), (cx - w, cy - h)]
        p.polygon(pts, (255, 250, 235, 255), outline=(40, 30, 10, 160), width=1)


def check(img, rows):
    """Every state rectangle must be mostly covered by the painting."""
    alpha = img.getchannel("A")
    bad = []
    for name, _, states in rows:
        for s in states:
            if s is None:
                continue
            l, t, r, b = s
            x0, x1 = sorted((l * SIZE, r * SIZE))
            y0, y1 = sorted((t * SIZE, b * SIZE))
            box = (int(x0) + 1, int(y0) + 1, max(int(x0) + 2, int(x1) - 1), max(int(y0) + 2, int(y1) - 1))
            hist = alpha.crop(box).histogram()
            covered = sum(hist[128:]) / max(1, sum(hist))
            if covered < 0.6:
                bad.append("%s %s covered %.0f%%" % (name, s, covered * 100))
    if bad:
        sys.exit("texture rectangles without a picture:\n  " + "\n  ".join(bad))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "Resources", "Buttons.png")
    rows = read_table()
    p = Painter()
    paint(p)
    img = p.done()
    check(img, rows)
    os.makedirs(os.path.dirname(out), exist_ok=True)
    img.save(out, optimize=True)
    print("wrote %s" % out)


if __name__ == "__main__":
    main()
