#!/usr/bin/python3
"""Paints Resources/CountryFlags1024.png and Resources/CountryFlags512.png:
one square picture of 16 x 16 cells, the flag of country row c in cell c
(column c mod 16, row c div 16, from the top left), and the flag of the
United Kingdom in cell 223. The rows and codes are read from the country
table in Multi_Engine/Modules/Source/Country.cpp, so the picture follows it.

Each flag is drawn on a 3:2 canvas at four times the final size and scaled
across its square cell's width, centred between transparent bands: the game
draws a cell into a box about as high as it is wide (beside a name, on a
button), where the flag keeps its own proportions. Cells with no flag stay
transparent.

Usage: scripts/gen_country_flags.py [resource folder]
"""
import math
import os
import re
import sys

from PIL import Image, ImageDraw

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TABLE = os.path.join(ROOT, "Multi_Engine", "Modules", "Source", "Country.cpp")
W, H = 600, 400  # the 3:2 drawing canvas
UK_CELL = 223

# Colours.
RED = (206, 17, 38)
DRED = (165, 20, 40)
MAROON = (138, 21, 56)
WHITE = (255, 255, 255)
BLUE = (0, 56, 147)
NAVY = (1, 33, 105)
LBLUE = (117, 170, 219)
SKY = (0, 158, 224)
GREEN = (0, 122, 61)
DGREEN = (0, 96, 57)
LGREEN = (30, 160, 70)
YELLOW = (252, 209, 22)
GOLD = (232, 174, 36)
ORANGE = (255, 130, 0)
BLACK = (0, 0, 0)
BROWN = (140, 90, 40)
GREY = (170, 170, 170)


class Flag:
    def __init__(self):
        self.img = Image.new("RGBA", (W, H), (0, 0, 0, 0))
        self.d = ImageDraw.Draw(self.img)

    # Basic shapes in canvas units (x 0..600, y 0..400).
    def rect(self, x0, y0, x1, y1, c):
        self.d.rectangle([x0, y0, x1 - 1, y1 - 1], fill=c)

    def poly(self, pts, c):
        self.d.polygon([(float(x), float(y)) for x, y in pts], fill=c)

    def disc(self, cx, cy, r, c):
        self.d.ellipse([cx - r, cy - r, cx + r, cy + r], fill=c)

    def ring(self, cx, cy, r, width, c):
        self.d.ellipse([cx - r, cy - r, cx + r, cy + r], outline=c, width=width)

    def star(self, cx, cy, r, c, points=5, rot=-90, inner=0.382):
        pts = []
        for i in range(points * 2):
            a = math.radians(rot + i * 180.0 / points)
            rr = r if i % 2 == 0 else r * inner
            pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
        self.poly(pts, c)

    def crescent(self, cx, cy, r, c, bg, dx=0.25, scale=0.8):
        self.disc(cx, cy, r, c)
        self.disc(cx + r * dx, cy, r * scale, bg)

    def band(self, p0, p1, width, c):
        self.d.line([p0, p1], fill=c, width=int(width))

    def sun(self, cx, cy, r, c, rays=12, ray=1.6):
        pts = []
        for i in range(rays * 2):
            a = math.radians(i * 180.0 / rays)
            rr = r * ray if i % 2 == 0 else r
            pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
        self.poly(pts, c)
        self.disc(cx, cy, r, c)

    # Layouts.
    def hstripes(self, colours, weights=None, x0=0, y0=0, x1=W, y1=H):
        weights = weights or [1] * len(colours)
        total = float(sum(weights))
        y = y0
        for c, w in zip(colours, weights):
            ny = y + (y1 - y0) * w / total
            self.rect(x0, round(y), x1, round(ny) + 1, c)
            y = ny

    def vstripes(self, colours, weights=None, x0=0, y0=0, x1=W, y1=H):
        weights = weights or [1] * len(colours)
        total = float(sum(weights))
        x = x0
        for c, w in zip(colours, weights):
            nx = x + (x1 - x0) * w / total
            self.rect(round(x), y0, round(nx) + 1, y1, c)
            x = nx

    def nordic(self, bg, cross, inner=None, width=56):
        self.rect(0, 0, W, H, bg)
        cx = 0.37 * W
        self.rect(cx - width / 2, 0, cx + width / 2, H, cross)
        self.rect(0, H / 2 - width / 2, W, H / 2 + width / 2, cross)
        if inner:
            w = width * 0.5
            self.rect(cx - w / 2, 0, cx + w / 2, H, inner)
            self.rect(0, H / 2 - w / 2, W, H / 2 + w / 2, inner)

    def cross(self, bg, c, width=80):
        self.rect(0, 0, W, H, bg)
        self.rect(W / 2 - width / 2, 0, W / 2 + width / 2, H, c)
        self.rect(0, H / 2 - width / 2, W, H / 2 + width / 2, c)

    def saltire(self, c, width=70, box=(0, 0, W, H)):
        x0, y0, x1, y1 = box
        self.band((x0, y0), (x1, y1), width, c)
        self.band((x0, y1), (x1, y0), width, c)

    def hoist_triangle(self, c, depth=0.45, y0=0, y1=H):
        self.poly([(0, y0), (W * depth, (y0 + y1) / 2), (0, y1)], c)

    def union_jack(self, box=(0, 0, W, H)):
        x0, y0, x1, y1 = box
        w, h = x1 - x0, y1 - y0
        self.rect(x0, y0, x1, y1, NAVY)
        s = h / 400.0
        self.saltire(WHITE, 80 * s, box)
        self.saltire(RED, 26 * s, box)
        self.rect(x0 + w / 2 - 42 * s, y0, x0 + w / 2 + 42 * s, y1, WHITE)
        self.rect(x0, y0 + h / 2 - 42 * s, x1, y0 + h / 2 + 42 * s, WHITE)
        self.rect(x0 + w / 2 - 25 * s, y0, x0 + w / 2 + 25 * s, y1, RED)
        self.rect(x0, y0 + h / 2 - 25 * s, x1, y0 + h / 2 + 25 * s, RED)

    def ensign(self, bg, badge=None):
        self.rect(0, 0, W, H, bg)
        self.union_jack((0, 0, W / 2, H / 2))
        if badge:
            badge(self)

    def shield(self, cx, cy, w, h, c, inner=None):
        self.poly([(cx - w / 2, cy - h / 2), (cx + w / 2, cy - h / 2), (cx + w / 2, cy + h * 0.1),
                   (cx, cy + h / 2), (cx - w / 2, cy + h * 0.1)], c)
        if inner:
            self.poly([(cx - w / 2 + 8, cy - h / 2 + 8), (cx + w / 2 - 8, cy - h / 2 + 8), (cx + w / 2 - 8, cy + h * 0.08),
                       (cx, cy + h / 2 - 12), (cx - w / 2 + 8, cy + h * 0.08)], inner)

    def emblem(self, cx, cy, r, c, inner=None):
        self.disc(cx, cy, r, c)
        if inner:
            self.disc(cx, cy, r * 0.6, inner)


def ensign_shield(colour, inner):
    return lambda f: f.shield(450, 200, 110, 140, colour, inner)


def us_flag(f):
    f.hstripes([RED, WHITE] * 6 + [RED])
    f.rect(0, 0, 240, 215, NAVY)
    for row in range(9):
        n = 6 if row % 2 == 0 else 5
        for col in range(n):
            x = 20 + col * 40 + (20 if row % 2 else 0)
            f.star(x, 14 + row * 23.5, 9, WHITE)


def draw_flags():
    # A compact table: code -> drawing function.
    F = {}
    F["AF"] = lambda f: (f.vstripes([BLACK, RED, GREEN]), f.ring(300, 200, 70, 14, WHITE), f.rect(280, 170, 320, 240, WHITE))
    F["AL"] = lambda f: (f.rect(0, 0, W, H, (228, 30, 32)), f.poly([(300, 90), (360, 140), (420, 110), (380, 200), (330, 210), (345, 300), (300, 330), (255, 300), (270, 210), (220, 200), (180, 110), (240, 140)], BLACK))
    F["DZ"] = lambda f: (f.vstripes([(0, 98, 51), WHITE]), f.crescent(310, 200, 100, RED, WHITE, 0.3, 0.82), f.star(355, 200, 45, RED))
    F["AS"] = lambda f: (f.rect(0, 0, W, H, NAVY), f.poly([(W, 0), (0, 200), (W, H)], RED), f.poly([(W, 30), (60, 200), (W, 370)], WHITE), f.poly([(520, 150), (420, 200), (520, 250)], BROWN))
    F["AD"] = lambda f: (f.vstripes([(16, 6, 159), (254, 223, 0), (213, 0, 50)], [8, 9, 8]), f.shield(300, 200, 90, 110, (199, 155, 50), (213, 0, 50)))
    F["AO"] = lambda f: (f.hstripes([(204, 9, 47), BLACK]), f.ring(300, 200, 75, 18, YELLOW), f.star(260, 150, 28, YELLOW), f.band((250, 270), (370, 140), 18, YELLOW))
    F["AI"] = lambda f: f.ensign(NAVY, lambda g: (g.shield(450, 200, 110, 140, WHITE), g.disc(430, 180, 14, ORANGE), g.disc(470, 180, 14, ORANGE), g.disc(450, 215, 14, ORANGE), g.rect(400, 240, 500, 262, (0, 120, 200))))
    F["AQ"] = lambda f: (f.rect(0, 0, W, H, (58, 125, 206)), f.poly([(200, 150), (260, 110), (330, 120), (400, 140), (420, 200), (380, 260), (300, 290), (230, 260), (190, 210)], WHITE))
    F["AG"] = lambda f: (f.rect(0, 0, W, H, RED), f.poly([(0, 0), (W, 0), (300, H)], BLACK), f.sun(300, 120, 45, YELLOW, 16, 1.7), f.rect(0, 120, W, 200, BLACK), f.poly([(96, 200), (504, 200), (300, H)], (0, 114, 198)), f.poly([(178, 290), (422, 290), (300, H)], WHITE), f.poly([(W, 0), (W, H), (300, H)], RED), f.poly([(0, 0), (0, H), (300, H)], RED))
    F["AR"] = lambda f: (f.hstripes([(116, 172, 223), WHITE, (116, 172, 223)]), f.sun(300, 200, 30, (246, 180, 14), 16, 1.6))
    F["AM"] = lambda f: f.hstripes([(217, 0, 18), (0, 51, 160), (242, 168, 0)])
    F["AW"] = lambda f: (f.rect(0, 0, W, H, (65, 143, 222)), f.rect(0, 266, W, 288, YELLOW), f.rect(0, 310, W, 332, YELLOW), f.star(90, 90, 60, WHITE, 4, -90, 0.3), f.star(90, 90, 48, RED, 4, -90, 0.3))

    def australia(g):
        g.star(150, 300, 45, WHITE, 7)
        for x, y, r in [(450, 320, 26), (370, 200, 26), (450, 90, 26), (520, 175, 26), (490, 230, 14)]:
            g.star(x, y, r, WHITE, 7)
    F["AU"] = lambda f: f.ensign(NAVY, australia)
    F["AT"] = lambda f: f.hstripes([(237, 41, 57), WHITE, (237, 41, 57)])
    F["AZ"] = lambda f: (f.hstripes([(0, 181, 226), (239, 51, 64), (80, 158, 47)]), f.crescent(290, 200, 48, WHITE, (239, 51, 64), 0.25, 0.8), f.star(335, 200, 22, WHITE, 8))
    F["BS"] = lambda f: (f.hstripes([(0, 171, 201), (250, 224, 66), (0, 171, 201)]), f.hoist_triangle(BLACK, 0.45))
    F["BH"] = lambda f: (f.rect(0, 0, W, H, (206, 17, 38)), f.poly([(0, 0), (150, 0)] + [(p, q) for i in range(5) for p, q in ((230, 40 + i * 80), (150, 80 + i * 80))] + [(0, H)], WHITE))
    F["BD"] = lambda f: (f.rect(0, 0, W, H, (0, 106, 78)), f.disc(270, 200, 120, (244, 42, 65)))
    F["BB"] = lambda f: (f.vstripes([(0, 38, 127), (255, 199, 38), (0, 38, 127)]), f.rect(290, 140, 310, 290, BLACK), f.poly([(240, 120), (260, 120), (270, 220), (330, 220), (340, 120), (360, 120), (350, 240), (250, 240)], BLACK))
    F["BY"] = lambda f: (f.hstripes([(200, 49, 62), (77, 153, 83)], [2, 1]), f.rect(0, 0, 60, H, WHITE), f.vstripes([RED], x0=20, x1=40))
    F["BE"] = lambda f: f.vstripes([BLACK, (253, 218, 36), (239, 51, 64)])
    F["BZ"] = lambda f: (f.rect(0, 0, W, H, (0, 56, 147)), f.rect(0, 0, W, 40, (206, 17, 38)), f.rect(0, 360, W, H, (206, 17, 38)), f.disc(300, 200, 120, WHITE), f.ring(300, 200, 110, 12, (0, 120, 50)))
    F["BJ"] = lambda f: (f.rect(0, 0, W, H, (232, 17, 45)), f.rect(0, 0, W, 200, (252, 209, 22)), f.rect(0, 0, 240, H, (0, 135, 81)))
    F["BM"] = lambda f: f.ensign((207, 20, 43), ensign_shield(WHITE, (0, 120, 60)))
    F["BT"] = lambda f: (f.rect(0, 0, W, H, (255, 78, 18)), f.poly([(0, 0), (W, 0), (0, H)], (255, 212, 0)), f.poly([(170, 260), (260, 170), (340, 190), (430, 110), (420, 160), (340, 240), (260, 230)], WHITE))
    F["BO"] = lambda f: f.hstripes([(213, 43, 30), (249, 228, 0), (0, 122, 51)])
    F["BA"] = lambda f: (f.rect(0, 0, W, H, (0, 35, 149)), f.poly([(150, 0), (450, 0), (450, H)], (254, 203, 0)), [f.star(115 + i * 46, 20 + i * 61, 20, WHITE) for i in range(7)])
    F["BW"] = lambda f: (f.rect(0, 0, W, H, (117, 170, 219)), f.rect(0, 160, W, 240, WHITE), f.rect(0, 175, W, 225, BLACK))
    F["BR"] = lambda f: (f.rect(0, 0, W, H, (0, 155, 58)), f.poly([(300, 35), (565, 200), (300, 365), (35, 200)], (254, 223, 0)), f.disc(300, 200, 105, (0, 39, 118)), f.band((200, 180), (405, 215), 16, WHITE))
    F["BN"] = lambda f: (f.rect(0, 0, W, H, (247, 224, 23)), f.poly([(0, 80), (0, 160), (W, 360), (W, 280)], WHITE), f.poly([(0, 160), (0, 230), (W, H), (W, 360)], BLACK), f.crescent(300, 210, 60, RED, (247, 224, 23), 0, 0.75), f.rect(290, 120, 310, 250, RED))
    F["BG"] = lambda f: f.hstripes([WHITE, (0, 150, 110), (214, 38, 18)])
    F["BF"] = lambda f: (f.hstripes([(239, 43, 45), (0, 158, 73)]), f.star(300, 200, 60, (252, 209, 22)))
    F["BI"] = lambda f: (f.rect(0, 0, W, H, (206, 17, 38)), f.poly([(0, 0), (300, 200), (0, H)], (30, 181, 58)), f.poly([(W, 0), (300, 200), (W, H)], (30, 181, 58)), f.saltire(WHITE, 50), f.disc(300, 200, 90, WHITE), [f.star(300 + 40 * math.cos(math.radians(a)), 200 + 40 * math.sin(math.radians(a)), 22, (206, 17, 38), 6) for a in (-90, 30, 150)])
    F["KH"] = lambda f: (f.hstripes([(3, 46, 161), (224, 0, 37), (3, 46, 161)], [1, 2, 1]), f.rect(210, 170, 390, 250, WHITE), f.rect(280, 130, 320, 170, WHITE), f.rect(230, 150, 260, 170, WHITE), f.rect(340, 150, 370, 170, WHITE))
    F["CM"] = lambda f: (f.vstripes([(0, 122, 94), (206, 17, 38), (252, 209, 22)]), f.star(300, 200, 50, (252, 209, 22)))

    def maple(g):
        g.poly([(300, 90), (325, 140), (355, 125), (345, 195), (390, 150), (400, 175), (435, 165), (420, 215), (440, 225),
                (370, 280), (375, 300), (310, 290), (310, 335), (290, 335), (290, 290), (225, 300), (230, 280), (160, 225),
                (180, 215), (165, 165), (200, 175), (210, 150), (255, 195), (245, 125), (275, 140)], (213, 43, 30))
    F["CA"] = lambda f: (f.vstripes([(213, 43, 30), WHITE, (213, 43, 30)], [1, 2, 1]), maple(f))
    F["CV"] = lambda f: (f.rect(0, 0, W, H, (0, 56, 147)), f.rect(0, 220, W, 300, WHITE), f.rect(0, 247, W, 273, (207, 32, 39)), [f.star(220 + 85 * math.cos(math.radians(a)), 260 + 85 * math.sin(math.radians(a)), 16, (247, 209, 23)) for a in range(0, 360, 36)])
    F["KY"] = lambda f: f.ensign(NAVY, ensign_shield(WHITE, RED))
    F["CF"] = lambda f: (f.hstripes([(0, 48, 130), WHITE, (40, 146, 40), (255, 206, 0)]), f.vstripes([(210, 16, 52)], x0=255, x1=345), f.star(75, 50, 35, (255, 206, 0)))
    F["TD"] = lambda f: f.vstripes([(0, 38, 100), (254, 203, 0), (198, 12, 48)])
    F["CL"] = lambda f: (f.hstripes([WHITE, (213, 43, 30)]), f.rect(0, 0, 200, 200, (0, 57, 166)), f.star(100, 100, 45, WHITE))
    F["CN"] = lambda f: (f.rect(0, 0, W, H, (238, 28, 37)), f.star(100, 100, 60, (255, 255, 0)), [f.star(x, y, 20, (255, 255, 0), 5, r) for x, y, r in [(200, 40, -60), (240, 80, -80), (240, 140, -100), (200, 180, -120)]])
    F["CO"] = lambda f: f.hstripes([(252, 209, 22), (0, 56, 147), (206, 17, 38)], [2, 1, 1])
    F["KM"] = lambda f: (f.hstripes([(255, 200, 30), WHITE, (206, 17, 38), (58, 117, 196)]), f.hoist_triangle((0, 148, 64), 0.5), f.crescent(110, 200, 70, WHITE, (0, 148, 64), 0.35, 0.85), [f.star(140, 140 + i * 40, 11, WHITE) for i in range(4)])
    F["CG"] = lambda f: (f.rect(0, 0, W, H, (220, 36, 31)), f.poly([(0, 0), (400, 0), (0, H)], (0, 149, 67)), f.poly([(400, 0), (W, 0), (W, 0), (200, H), (0, H), (0, H)], (251, 222, 74)), f.poly([(W, 0), (W, H), (200, H)], (220, 36, 31)))
    F["CD"] = lambda f: (f.rect(0, 0, W, H, (0, 127, 255)), f.band((-20, 420), (620, -20), 130, (247, 216, 23)), f.band((-20, 420), (620, -20), 90, (206, 16, 33)), f.star(90, 80, 55, (247, 216, 23)))
    F["CK"] = lambda f: f.ensign(NAVY, lambda g: [g.star(450 + 80 * math.cos(math.radians(a)), 200 + 80 * math.sin(math.radians(a)), 14, WHITE) for a in range(0, 360, 24)])
    F["CR"] = lambda f: f.hstripes([(0, 43, 127), WHITE, (206, 17, 38), WHITE, (0, 43, 127)], [1, 1, 2, 1, 1])
    F["CI"] = lambda f: f.vstripes([(247, 127, 0), WHITE, (0, 158, 96)])
    F["HR"] = lambda f: (f.hstripes([(255, 0, 0), WHITE, (23, 23, 150)]), f.shield(300, 205, 110, 150, WHITE), [f.rect(245 + (i % 5) * 22, 135 + (i // 5) * 22, 267 + (i % 5) * 22, 157 + (i // 5) * 22, (255, 0, 0)) for i in range(25) if (i + i // 5) % 2 == 0 and i < 20])
    F["CU"] = lambda f: (f.hstripes([(0, 42, 143), WHITE] * 2 + [(0, 42, 143)]), f.hoist_triangle((207, 20, 43), 0.43), f.star(85, 200, 45, WHITE))
    F["CY"] = lambda f: (f.rect(0, 0, W, H, WHITE), f.poly([(170, 170), (260, 120), (380, 110), (450, 90), (410, 140), (330, 180), (250, 200)], (215, 124, 0)), f.band((230, 280), (290, 250), 14, (76, 119, 28)), f.band((370, 280), (310, 250), 14, (76, 119, 28)))
    F["CZ"] = lambda f: (f.hstripes([WHITE, (215, 20, 26)]), f.hoist_triangle((17, 69, 126), 0.5))
    F["DK"] = lambda f: f.nordic((200, 16, 46), WHITE)
    F["DJ"] = lambda f: (f.hstripes([(106, 178, 231), (18, 173, 43)]), f.hoist_triangle(WHITE, 0.5), f.star(90, 200, 35, (215, 20, 26)))
    F["DM"] = lambda f: (f.rect(0, 0, W, H, (0, 107, 63)), f.cross((0, 107, 63), YELLOW, 60), f.rect(0, 180, W, 220, BLACK), f.rect(280, 0, 320, H, BLACK), f.rect(0, 192, W, 208, WHITE), f.rect(292, 0, 308, H, WHITE), f.disc(300, 200, 85, (210, 16, 52)), f.poly([(285, 160), (320, 170), (315, 250), (290, 240)], (110, 40, 120)))
    F["DO"] = lambda f: (f.rect(0, 0, 300, 200, (0, 45, 98)), f.rect(300, 0, W, 200, (206, 17, 38)), f.rect(0, 200, 300, H, (206, 17, 38)), f.rect(300, 200, W, H, (0, 45, 98)), f.rect(270, 0, 330, H, WHITE), f.rect(0, 170, W, 230, WHITE), f.shield(300, 200, 50, 60, (0, 120, 50), WHITE))
    F["EC"] = lambda f: (f.hstripes([(255, 221, 0), (3, 78, 162), (237, 28, 36)], [2, 1, 1]), f.disc(300, 200, 55, (120, 80, 40)), f.disc(300, 200, 40, (90, 160, 210)))
    F["EG"] = lambda f: (f.hstripes([(206, 17, 38), WHITE, BLACK]), f.poly([(300, 150), (330, 175), (320, 245), (300, 255), (280, 245), (270, 175)], (192, 147, 0)))
    F["SV"] = lambda f: (f.hstripes([(15, 71, 175), WHITE, (15, 71, 175)]), f.ring(300, 200, 45, 12, (0, 120, 60)), f.poly([(300, 170), (325, 215), (275, 215)], (233, 180, 0)))
    F["GB"] = lambda f: f.cross(WHITE, (206, 17, 36), 80)
    F["GQ"] = lambda f: (f.hstripes([(62, 154, 0), WHITE, (227, 32, 17)]), f.hoist_triangle((0, 115, 206), 0.3), f.shield(300, 200, 50, 70, GREY, WHITE))
    F["ER"] = lambda f: (f.rect(0, 0, W, 200, (18, 173, 43)), f.rect(0, 200, W, H, (65, 137, 221)), f.poly([(0, 0), (W, 200), (0, H)], (234, 0, 0)), f.ring(130, 200, 70, 14, (255, 199, 0)), f.rect(124, 150, 136, 250, (255, 199, 0)))
    F["EE"] = lambda f: f.hstripes([(0, 114, 206), BLACK, WHITE])
    F["ET"] = lambda f: (f.hstripes([(7, 137, 48), (252, 221, 9), (218, 18, 26)]), f.disc(300, 200, 90, (15, 71, 175)), f.star(300, 200, 65, (252, 221, 9), 5, -90, 0.4))
    F["FJ"] = lambda f: f.ensign((104, 191, 229), ensign_shield(WHITE, (206, 17, 38)))
    F["FI"] = lambda f: f.nordic(WHITE, (0, 47, 108), None, 80)
    F["FR"] = lambda f: f.vstripes([(0, 35, 149), WHITE, (237, 41, 57)])
    F["GA"] = lambda f: f.hstripes([(0, 158, 96), (252, 209, 22), (58, 117, 196)])
    F["GM"] = lambda f: (f.hstripes([(206, 17, 38), WHITE, (12, 28, 140), WHITE, (58, 119, 40)], [6, 1, 4, 1, 6]))
    F["GE"] = lambda f: (f.cross(WHITE, (255, 0, 0), 70), [(f.rect(x - 8, y - 30, x + 8, y + 30, (255, 0, 0)), f.rect(x - 30, y - 8, x + 30, y + 8, (255, 0, 0))) for x, y in [(130, 85), (470, 85), (130, 315), (470, 315)]])
    F["DE"] = lambda f: f.hstripes([BLACK, (221, 0, 0), (255, 206, 0)])
    F["GH"] = lambda f: (f.hstripes([(206, 17, 38), (252, 209, 22), (0, 107, 63)]), f.star(300, 200, 60, BLACK))
    F["GI"] = lambda f: (f.hstripes([WHITE, (218, 0, 12)], [2, 1]), f.rect(220, 130, 380, 260, (218, 0, 12)), f.rect(270, 80, 330, 130, (218, 0, 12)), f.rect(285, 200, 315, 260, BLACK), f.poly([(290, 260), (310, 260), (300, 330)], YELLOW))
    F["GR"] = lambda f: (f.hstripes([(13, 94, 175), WHITE] * 4 + [(13, 94, 175)]), f.rect(0, 0, 222, 222, (13, 94, 175)), f.rect(89, 0, 133, 222, WHITE), f.rect(0, 89, 222, 133, WHITE))
    F["GL"] = lambda f: (f.hstripes([WHITE, (208, 12, 51)]), f.d.pieslice([130, 65, 400, 335], 180, 360, fill=(208, 12, 51)), f.d.pieslice([130, 65, 400, 335], 0, 180, fill=WHITE))
    F["GD"] = lambda f: (f.rect(0, 0, W, H, (206, 17, 38)), f.rect(50, 50, 550, 350, (252, 209, 22)), f.poly([(50, 50), (550, 50), (300, 200)], (0, 122, 94)), f.poly([(50, 350), (550, 350), (300, 200)], (0, 122, 94)), f.disc(300, 200, 50, (206, 17, 38)), f.star(300, 200, 35, (252, 209, 22)), [f.star(x, y, 18, (252, 209, 22)) for x in (150, 300, 450) for y in (25, 375)])
    F["GP"] = lambda f: (f.rect(0, 0, W, H, BLACK), f.rect(0, 300, W, H, (0, 140, 60)), f.sun(300, 160, 65, (252, 209, 22), 16, 1.6), f.disc(300, 160, 60, (252, 209, 22)))
    F["GU"] = lambda f: (f.rect(0, 0, W, H, (204, 0, 51)), f.rect(20, 20, 580, 380, (0, 40, 104)), f.d.ellipse([230, 110, 370, 290], fill=(120, 190, 230), outline=(204, 0, 51), width=8), f.rect(230, 220, 370, 260, (230, 200, 120)))
    F["GT"] = lambda f: (f.vstripes([(73, 151, 208), WHITE, (73, 151, 208)]), f.ring(300, 200, 55, 12, (0, 120, 50)), f.disc(300, 200, 25, (90, 160, 80)))
    F["GN"] = lambda f: f.vstripes([(206, 17, 38), (252, 209, 22), (0, 148, 96)])
    F["GW"] = lambda f: (f.hstripes([(252, 209, 22), (0, 148, 96)]), f.rect(0, 0, 200, H, (206, 17, 38)), f.star(100, 200, 55, BLACK))
    F["GY"] = lambda f: (f.rect(0, 0, W, H, (0, 158, 73)), f.poly([(0, 0), (W, 200), (0, H)], WHITE), f.poly([(0, 15), (570, 200), (0, 385)], (252, 209, 22)), f.poly([(0, 0), (300, 200), (0, H)], BLACK), f.poly([(0, 20), (270, 200), (0, 380)], (206, 17, 38)))
    F["HT"] = lambda f: (f.hstripes([(0, 32, 159), (210, 16, 52)]), f.rect(220, 140, 380, 260, WHITE), f.poly([(300, 160), (320, 230), (280, 230)], (0, 120, 60)))
    F["HN"] = lambda f: (f.hstripes([(0, 115, 207), WHITE, (0, 115, 207)]), [f.star(x, y, 16, (0, 115, 207)) for x, y in [(300, 200), (230, 170), (230, 230), (370, 170), (370, 230)]])
    F["HK"] = lambda f: (f.rect(0, 0, W, H, (222, 41, 16)), [f.d.ellipse([300 + 60 * math.cos(math.radians(a)) - 38, 200 + 60 * math.sin(math.radians(a)) - 38, 300 + 60 * math.cos(math.radians(a)) + 38, 200 + 60 * math.sin(math.radians(a)) + 38], fill=WHITE) for a in range(-90, 270, 72)], f.disc(300, 200, 20, (222, 41, 16)))
    F["HU"] = lambda f: f.hstripes([(206, 41, 57), WHITE, (71, 112, 80)])
    F["IS"] = lambda f: f.nordic((2, 82, 156), WHITE, (220, 30, 53), 90)
    F["IN"] = lambda f: (f.hstripes([(255, 153, 51), WHITE, (19, 136, 8)]), f.ring(300, 200, 55, 8, (0, 0, 128)), [f.band((300, 200), (300 + 52 * math.cos(math.radians(a)), 200 + 52 * math.sin(math.radians(a))), 3, (0, 0, 128)) for a in range(0, 360, 15)])
    F["ID"] = lambda f: f.hstripes([(206, 17, 38), WHITE])
    F["IR"] = lambda f: (f.hstripes([(35, 159, 64), WHITE, (218, 0, 0)]), f.d.pieslice([255, 150, 345, 250], 200, 340, fill=(218, 0, 0)), f.rect(292, 150, 308, 250, (218, 0, 0)))
    F["IQ"] = lambda f: (f.hstripes([(206, 17, 38), WHITE, BLACK]), f.rect(200, 175, 230, 225, (0, 122, 61)), f.rect(260, 175, 290, 225, (0, 122, 61)), f.rect(330, 175, 400, 195, (0, 122, 61)), f.rect(380, 175, 400, 225, (0, 122, 61)))
    F["IE"] = lambda f: f.vstripes([(22, 155, 98), WHITE, (255, 136, 62)])
    F["IM"] = lambda f: (f.rect(0, 0, W, H, (207, 20, 43)), [f.band((300, 200), (300 + 110 * math.cos(math.radians(a)), 200 + 110 * math.sin(math.radians(a))), 26, WHITE) for a in (-90, 30, 150)], [f.band((300 + 110 * math.cos(math.radians(a)), 200 + 110 * math.sin(math.radians(a))), (300 + 110 * math.cos(math.radians(a)) + 45 * math.cos(math.radians(a + 90)), 200 + 110 * math.sin(math.radians(a)) + 45 * math.sin(math.radians(a + 90))), 24, WHITE) for a in (-90, 30, 150)], f.disc(300, 200, 20, YELLOW))

    def israel(g):
        g.rect(0, 0, W, H, WHITE)
        g.rect(0, 40, W, 100, (0, 56, 184))
        g.rect(0, 300, W, 360, (0, 56, 184))
        for rot in (-90, 90):
            g.poly([(300 + 75 * math.cos(math.radians(rot + k * 120)), 200 + 75 * math.sin(math.radians(rot + k * 120))) for k in range(3)], (0, 56, 184))
            g.poly([(300 + 55 * math.cos(math.radians(rot + k * 120)), 200 + 55 * math.sin(math.radians(rot + k * 120))) for k in range(3)], WHITE)
        g.poly([(300 + 55 * math.cos(math.radians(-90 + k * 120)), 200 + 55 * math.sin(math.radians(-90 + k * 120))) for k in range(3)], WHITE)
    F["IL"] = israel
    F["IT"] = lambda f: f.vstripes([(0, 146, 70), WHITE, (206, 43, 55)])
    F["JM"] = lambda f: (f.rect(0, 0, W, H, BLACK), f.poly([(0, 0), (W, 0), (300, 200)], (0, 155, 58)), f.poly([(0, H), (W, H), (300, 200)], (0, 155, 58)), f.saltire((254, 209, 0), 60))
    F["JP"] = lambda f: (f.rect(0, 0, W, H, WHITE), f.disc(300, 200, 120, (188, 0, 45)))
    F["JO"] = lambda f: (f.hstripes([BLACK, WHITE, (0, 122, 61)]), f.hoist_triangle((206, 17, 38), 0.5), f.star(105, 200, 30, WHITE, 7))
    F["KZ"] = lambda f: (f.rect(0, 0, W, H, (0, 175, 202)), f.sun(320, 160, 55, (254, 197, 4), 32, 1.45), f.poly([(220, 270), (320, 240), (420, 270), (320, 255)], (254, 197, 4)), f.rect(30, 0, 60, H, (254, 197, 4)))
    F["KE"] = lambda f: (f.hstripes([BLACK, WHITE, (187, 0, 0), WHITE, (0, 102, 0)], [6, 1, 6, 1, 6]), f.d.ellipse([250, 80, 350, 320], fill=(187, 0, 0), outline=BLACK, width=10), f.d.ellipse([280, 150, 320, 250], fill=WHITE))
    F["KI"] = lambda f: (f.hstripes([(206, 17, 38), (0, 56, 147)]), f.sun(300, 190, 50, (252, 209, 22), 17, 1.6), f.rect(0, 200, W, H, (0, 56, 147)), [f.rect(0, 225 + i * 50, W, 250 + i * 50, WHITE) for i in range(3)], f.poly([(200, 80), (300, 60), (400, 80), (300, 100)], (252, 209, 22)))
    F["KP"] = lambda f: (f.hstripes([(2, 79, 162), WHITE, (237, 28, 39), WHITE, (2, 79, 162)], [6, 1, 17, 1, 6]), f.disc(200, 200, 70, WHITE), f.star(200, 200, 65, (237, 28, 39)))

    def korea(g):
        g.rect(0, 0, W, H, WHITE)
        g.d.pieslice([220, 120, 380, 280], 180 + 33, 360 + 33, fill=(205, 46, 58))
        g.d.pieslice([220, 120, 380, 280], 33, 180 + 33, fill=(0, 71, 160))
        ox, oy = 40 * math.cos(math.radians(33)), 40 * math.sin(math.radians(33))
        g.disc(300 - ox, 200 - oy, 40, (205, 46, 58))
        g.disc(300 + ox, 200 + oy, 40, (0, 71, 160))
        for cx, cy, ang in [(120, 90, -57), (480, 310, -57), (480, 90, 57), (120, 310, 57)]:
            for k in range(3):
                a = math.radians(ang)
                dx, dy = math.cos(a) * 50, math.sin(a) * 50
                px, py = cx + (k - 1) * 22 * math.cos(a + math.pi / 2), cy + (k - 1) * 22 * math.sin(a + math.pi / 2)
                g.band((px - dx, py - dy), (px + dx, py + dy), 14, BLACK)
    F["KR"] = korea
    F["KW"] = lambda f: (f.hstripes([(0, 122, 61), WHITE, (206, 17, 38)]), f.poly([(0, 0), (150, 133), (150, 266), (0, H)], BLACK))
    F["KG"] = lambda f: (f.rect(0, 0, W, H, (232, 17, 45)), f.sun(300, 200, 75, (255, 239, 0), 40, 1.4), f.disc(300, 200, 55, (232, 17, 45)), f.ring(300, 200, 45, 10, (255, 239, 0)))
    F["LA"] = lambda f: (f.hstripes([(206, 17, 38), (0, 40, 104), (206, 17, 38)], [1, 2, 1]), f.disc(300, 200, 80, WHITE))
    F["LV"] = lambda f: f.hstripes([(158, 48, 57), WHITE, (158, 48, 57)], [2, 1, 2])
    F["LB"] = lambda f: (f.hstripes([(237, 28, 36), WHITE, (237, 28, 36)], [1, 2, 1]), f.poly([(300, 110), (380, 270), (220, 270)], (0, 166, 81)), f.rect(290, 270, 310, 290, (0, 166, 81)))
    F["LS"] = lambda f: (f.hstripes([(0, 32, 159), WHITE, (0, 155, 72)], [3, 4, 3]), f.poly([(300, 140), (340, 200), (370, 220), (230, 220), (260, 200)], BLACK))
    F["LR"] = lambda f: (f.hstripes([(191, 10, 48), WHITE] * 5 + [(191, 10, 48)]), f.rect(0, 0, 182, 182, (0, 40, 104)), f.star(91, 91, 55, WHITE))
    F["LY"] = lambda f: (f.hstripes([(231, 0, 19), BLACK, (35, 158, 70)], [1, 2, 1]), f.crescent(290, 200, 50, WHITE, BLACK, 0.3, 0.8), f.star(340, 200, 22, WHITE))
    F["LI"] = lambda f: (f.hstripes([(0, 43, 127), (206, 17, 38)]), f.poly([(90, 120), (110, 60), (130, 90), (150, 50), (170, 90), (190, 60), (210, 120)], (255, 215, 0)))
    F["LT"] = lambda f: f.hstripes([(253, 185, 19), (0, 106, 68), (193, 39, 45)])
    F["LU"] = lambda f: f.hstripes([(237, 41, 57), WHITE, (0, 161, 222)])
    F["MO"] = lambda f: (f.rect(0, 0, W, H, (0, 120, 94)), f.d.pieslice([230, 170, 370, 310], 180, 360, fill=WHITE), f.poly([(300, 160), (330, 230), (270, 230)], WHITE), f.star(300, 110, 28, (255, 221, 0)), [f.star(300 + 95 * math.cos(math.radians(a)), 150 + 95 * math.sin(math.radians(a)), 14, (255, 221, 0)) for a in (-150, -120, -60, -30)])
    F["MK"] = lambda f: (f.rect(0, 0, W, H, (215, 20, 26)), [f.poly([(300, 200), (300 + 400 * math.cos(math.radians(a - 6)), 200 + 400 * math.sin(math.radians(a - 6))), (300 + 400 * math.cos(math.radians(a + 6)), 200 + 400 * math.sin(math.radians(a + 6)))], (255, 230, 0)) for a in range(0, 360, 45)], f.disc(300, 200, 55, (215, 20, 26)), f.disc(300, 200, 45, (255, 230, 0)))
    F["MG"] = lambda f: (f.hstripes([(252, 61, 50), (0, 126, 58)]), f.rect(0, 0, 200, H, WHITE))
    F["MW"] = lambda f: (f.hstripes([BLACK, (206, 17, 38), (51, 158, 53)]), f.sun(300, 133, 45, (206, 17, 38), 31, 1.7), f.rect(0, 90, W, 133, BLACK))
    F["MY"] = lambda f: (f.hstripes([(204, 0, 1), WHITE] * 7), f.rect(0, 0, 300, 229, (1, 0, 102)), f.crescent(120, 115, 70, (255, 204, 0), (1, 0, 102), 0.3, 0.82), f.star(200, 115, 45, (255, 204, 0), 14, -90, 0.45))
    F["MV"] = lambda f: (f.rect(0, 0, W, H, (210, 16, 52)), f.rect(100, 67, 500, 333, (0, 126, 58)), f.crescent(320, 200, 75, WHITE, (0, 126, 58), 0.3, 0.82))
    F["ML"] = lambda f: f.vstripes([(20, 181, 58), (252, 209, 22), (206, 17, 38)])
    F["MT"] = lambda f: (f.vstripes([WHITE, (207, 20, 43)]), f.rect(55, 25, 105, 105, GREY), f.rect(40, 50, 120, 80, GREY), f.rect(65, 35, 95, 95, (200, 200, 200)))
    F["MH"] = lambda f: (f.rect(0, 0, W, H, (0, 56, 147)), f.poly([(0, H), (W, 40), (W, 90)], (221, 117, 0)), f.poly([(0, H), (W, 90), (W, 140)], WHITE), f.star(110, 110, 60, WHITE, 24, -90, 0.5))
    F["MQ"] = lambda f: (f.hstripes([(0, 152, 70), BLACK]), f.hoist_triangle((231, 30, 36), 0.45))
    F["MR"] = lambda f: (f.rect(0, 0, W, H, (0, 98, 51)), f.rect(0, 0, W, 60, (210, 16, 52)), f.rect(0, 340, W, H, (210, 16, 52)), f.d.pieslice([200, 80, 400, 280], 0, 180, fill=(255, 196, 0)), f.d.pieslice([215, 60, 385, 250], 0, 180, fill=(0, 98, 51)), f.star(300, 150, 35, (255, 196, 0)))
    F["MU"] = lambda f: f.hstripes([(234, 40, 57), (26, 32, 109), (255, 214, 0), (0, 165, 81)])
    F["MX"] = lambda f: (f.vstripes([(0, 104, 71), WHITE, (206, 17, 38)]), f.d.pieslice([245, 160, 355, 260], 0, 180, fill=(0, 104, 71)), f.poly([(275, 140), (320, 130), (330, 200), (290, 215)], (130, 80, 30)))
    F["FM"] = lambda f: (f.rect(0, 0, W, H, (117, 178, 221)), [f.star(300 + 95 * math.cos(math.radians(a)), 200 + 95 * math.sin(math.radians(a)), 38, WHITE) for a in (-90, 0, 90, 180)])
    F["MD"] = lambda f: (f.vstripes([(0, 70, 174), (255, 210, 0), (204, 9, 47)]), f.shield(300, 210, 70, 90, (204, 9, 47), (0, 70, 174)), f.poly([(260, 130), (340, 130), (300, 160)], (160, 110, 40)))
    F["MC"] = lambda f: f.hstripes([(206, 17, 38), WHITE])
    F["MN"] = lambda f: (f.vstripes([(196, 39, 47), (1, 87, 165), (196, 39, 47)]), f.disc(100, 110, 22, (249, 207, 2)), f.poly([(78, 140), (122, 140), (100, 160)], (249, 207, 2)), f.rect(70, 170, 85, 330, (249, 207, 2)), f.rect(115, 170, 130, 330, (249, 207, 2)), f.disc(100, 250, 22, (249, 207, 2)))
    F["ME"] = lambda f: (f.rect(0, 0, W, H, (212, 175, 55)), f.rect(18, 18, 582, 382, (197, 0, 0)), f.poly([(300, 110), (360, 140), (400, 110), (380, 200), (330, 220), (300, 300), (270, 220), (220, 200), (200, 110), (240, 140)], (212, 175, 55)))
    F["MS"] = lambda f: f.ensign(NAVY, ensign_shield((80, 140, 220), (0, 140, 70)))
    F["MA"] = lambda f: (f.rect(0, 0, W, H, (193, 39, 45)), f.d.line([(300 + 110 * math.cos(math.radians(-90 + k * 144)), 200 + 110 * math.sin(math.radians(-90 + k * 144))) for k in range(6)], fill=(0, 98, 51), width=18))
    F["MZ"] = lambda f: (f.hstripes([(0, 150, 57), WHITE, BLACK, WHITE, (252, 225, 0)], [6, 1, 6, 1, 6]), f.hoist_triangle((210, 16, 52), 0.45), f.star(90, 200, 55, (252, 225, 0)))
    F["MM"] = lambda f: (f.hstripes([(254, 203, 0), (52, 178, 51), (234, 40, 57)]), f.star(300, 215, 150, WHITE))
    F["NA"] = lambda f: (f.rect(0, 0, W, H, (0, 156, 59)), f.poly([(0, 0), (W, 0), (0, H)], (0, 53, 128)), f.band((-20, 420), (620, -20), 150, WHITE), f.band((-20, 420), (620, -20), 115, (210, 16, 52)), f.sun(110, 100, 32, (255, 206, 0), 12, 1.7))
    F["NR"] = lambda f: (f.rect(0, 0, W, H, (0, 43, 127)), f.rect(0, 185, W, 215, (255, 196, 0)), f.star(150, 300, 45, WHITE, 12, -90, 0.5))

    def nepal(g):
        g.poly([(0, 0), (430, 185), (160, 185), (450, 400), (0, 400)], (0, 56, 147))
        g.poly([(16, 30), (380, 175), (115, 175), (395, 388), (16, 388)], (220, 20, 60))
        g.crescent(100, 150, 45, WHITE, (220, 20, 60), 0, 0.75)
        g.sun(100, 295, 30, WHITE, 12, 1.6)
    F["NP"] = nepal
    F["NL"] = lambda f: f.hstripes([(174, 28, 40), WHITE, (33, 70, 139)])
    F["AN"] = lambda f: (f.rect(0, 0, W, H, WHITE), f.rect(0, 160, W, 240, (1, 33, 105)), f.rect(260, 0, 340, H, (206, 17, 38)), [f.star(x, 200, 16, WHITE) for x in (120, 190, 410, 480)])
    F["NC"] = lambda f: (f.hstripes([(0, 56, 147), (206, 17, 38), (0, 146, 63)]), f.disc(220, 200, 125, (255, 221, 0)), f.ring(220, 200, 125, 8, BLACK), f.rect(210, 100, 230, 300, BLACK))
    F["NZ"] = lambda f: f.ensign(NAVY, lambda g: [(g.star(x, y, r + 6, WHITE), g.star(x, y, r, (204, 20, 43))) for x, y, r in [(450, 330, 24), (390, 185, 22), (450, 80, 22), (520, 160, 20)]])
    F["NI"] = lambda f: (f.hstripes([(0, 103, 198), WHITE, (0, 103, 198)]), f.poly([(300, 160), (335, 225), (265, 225)], (255, 200, 0)), f.ring(300, 200, 45, 6, (0, 103, 198)))
    F["NE"] = lambda f: (f.hstripes([(224, 82, 6), WHITE, (13, 176, 43)]), f.disc(300, 200, 45, (224, 82, 6)))
    F["NG"] = lambda f: f.vstripes([(0, 135, 81), WHITE, (0, 135, 81)])
    F["G2"] = lambda f: (f.cross(WHITE, (206, 17, 38), 70), f.star(300, 200, 85, WHITE, 6, -90, 0.6), f.d.ellipse([270, 165, 330, 245], fill=(206, 17, 38)), f.rect(285, 130, 315, 160, (212, 175, 55)))
    F["NO"] = lambda f: f.nordic((186, 12, 47), WHITE, (0, 32, 91), 90)
    F["OM"] = lambda f: (f.hstripes([WHITE, (219, 22, 27), (0, 128, 0)]), f.rect(0, 0, 170, H, (219, 22, 27)), f.saltire(WHITE, 10, (40, 40, 130, 130)), f.rect(75, 30, 95, 140, WHITE))
    F["PK"] = lambda f: (f.rect(0, 0, W, H, (1, 65, 28)), f.rect(0, 0, 150, H, WHITE), f.disc(375, 200, 110, WHITE), f.disc(405, 170, 95, (1, 65, 28)), f.star(420, 145, 38, WHITE, 5, -45))
    F["PW"] = lambda f: (f.rect(0, 0, W, H, (0, 153, 255)), f.disc(270, 200, 110, (255, 222, 0)))
    F["PS"] = lambda f: (f.hstripes([BLACK, WHITE, (0, 122, 61)]), f.hoist_triangle((206, 17, 38), 0.5))
    F["PA"] = lambda f: (f.rect(0, 0, W, H, WHITE), f.rect(300, 0, W, 200, (218, 18, 26)), f.rect(0, 200, 300, H, (7, 35, 87)), f.star(150, 100, 45, (7, 35, 87)), f.star(450, 300, 45, (218, 18, 26)))
    F["PG"] = lambda f: (f.poly([(0, 0), (W, 0), (W, H)], (206, 17, 38)), f.poly([(0, 0), (W, H), (0, H)], BLACK), f.poly([(380, 80), (480, 60), (520, 130), (440, 120), (400, 180)], (252, 209, 22)), [f.star(x, y, 18, WHITE) for x, y in [(150, 230), (110, 290), (190, 290), (150, 350), (130, 320)]])
    F["PY"] = lambda f: (f.hstripes([(213, 43, 30), WHITE, (0, 56, 168)]), f.ring(300, 200, 50, 8, (0, 120, 60)), f.star(300, 200, 22, (252, 209, 22)))
    F["PE"] = lambda f: f.vstripes([(217, 16, 35), WHITE, (217, 16, 35)])
    F["PH"] = lambda f: (f.hstripes([(0, 56, 168), (206, 17, 38)]), f.hoist_triangle(WHITE, 0.5), f.sun(90, 200, 30, (252, 209, 22), 8, 1.9), [f.star(x, y, 16, (252, 209, 22)) for x, y in [(30, 45), (30, 355), (240, 200)]])
    F["PL"] = lambda f: f.hstripes([WHITE, (220, 20, 60)])
    F["PT"] = lambda f: (f.vstripes([(0, 102, 0), (255, 0, 0)], [2, 3]), f.ring(240, 200, 75, 16, (255, 255, 0)), f.shield(240, 200, 70, 90, WHITE, (255, 0, 0)), f.shield(240, 200, 42, 55, WHITE))
    F["PR"] = lambda f: (f.hstripes([(237, 0, 0), WHITE] * 2 + [(237, 0, 0)]), f.hoist_triangle((0, 80, 240), 0.45), f.star(90, 200, 45, WHITE))
    F["QA"] = lambda f: (f.rect(0, 0, W, H, (138, 21, 56)), f.poly([(0, 0), (170, 0)] + [(p, q) for i in range(9) for p, q in ((230, 22 + i * 44.4), (170, 44.4 + i * 44.4))] + [(0, H)], WHITE))
    F["RE"] = lambda f: (f.rect(0, 0, W, H, (0, 56, 168)), [f.poly([(300, 330), (300 + 500 * math.cos(math.radians(a - 5)), 330 + 500 * math.sin(math.radians(a - 5))), (300 + 500 * math.cos(math.radians(a + 5)), 330 + 500 * math.sin(math.radians(a + 5)))], (255, 205, 0)) for a in (-160, -130, -90, -50, -20)], f.poly([(300, 130), (500, H), (100, H)], (237, 41, 57)))
    F["RO"] = lambda f: f.vstripes([(0, 43, 127), (252, 209, 22), (206, 17, 38)])
    F["RU"] = lambda f: f.hstripes([WHITE, (0, 57, 166), (213, 43, 30)])
    F["RW"] = lambda f: (f.hstripes([(0, 161, 222), (250, 210, 1), (32, 96, 61)], [2, 1, 1]), f.sun(480, 80, 30, (229, 190, 1), 24, 1.6))
    F["KN"] = lambda f: (f.poly([(0, 0), (W, 0), (0, H)], (0, 158, 73)), f.poly([(W, 0), (W, H), (0, H)], (206, 17, 38)), f.band((-20, 420), (620, -20), 170, (252, 209, 22)), f.band((-20, 420), (620, -20), 120, BLACK), f.star(220, 250, 35, WHITE, 5, -60), f.star(380, 150, 35, WHITE, 5, -60))
    F["LC"] = lambda f: (f.rect(0, 0, W, H, (102, 204, 255)), f.poly([(300, 60), (400, 340), (200, 340)], WHITE), f.poly([(300, 90), (385, 340), (215, 340)], BLACK), f.poly([(300, 200), (400, 340), (200, 340)], (252, 209, 22)))
    F["VC"] = lambda f: (f.vstripes([(0, 114, 198), (252, 209, 22), (0, 158, 96)], [1, 2, 1]), [f.poly([(x, y - 35), (x + 22, y), (x, y + 35), (x - 22, y)], (0, 158, 96)) for x, y in [(255, 160), (345, 160), (300, 240)]])
    F["WS"] = lambda f: (f.rect(0, 0, W, H, (206, 17, 38)), f.rect(0, 0, 300, 200, (0, 43, 127)), [f.star(x, y, r, WHITE) for x, y, r in [(150, 45, 22), (95, 100, 22), (210, 85, 20), (150, 165, 24), (185, 125, 12)]])
    F["SM"] = lambda f: (f.hstripes([WHITE, (94, 182, 228)]), f.shield(300, 200, 80, 100, (94, 182, 228), WHITE), f.rect(285, 170, 315, 215, (94, 182, 228)))
    F["ST"] = lambda f: (f.hstripes([(18, 173, 43), (255, 206, 0), (18, 173, 43)], [2, 3, 2]), f.hoist_triangle((210, 16, 52), 0.3), f.star(300, 200, 38, BLACK), f.star(450, 200, 38, BLACK))
    F["SA"] = lambda f: (f.rect(0, 0, W, H, (0, 108, 53)), f.rect(180, 120, 420, 150, WHITE), f.rect(220, 90, 240, 150, WHITE), f.rect(300, 90, 320, 150, WHITE), f.rect(370, 100, 390, 150, WHITE), f.rect(170, 245, 430, 257, WHITE), f.poly([(430, 240), (450, 251), (430, 262)], WHITE))
    F["G3"] = lambda f: (f.rect(0, 0, W, H, (0, 94, 184)), f.saltire(WHITE, 70))
    F["SN"] = lambda f: (f.vstripes([(0, 133, 63), (253, 239, 66), (227, 27, 35)]), f.star(300, 200, 55, (0, 133, 63)))
    F["RS"] = lambda f: (f.hstripes([(198, 54, 60), (12, 64, 118), WHITE]), f.shield(210, 190, 90, 130, (198, 54, 60), WHITE), f.rect(200, 150, 220, 235, (198, 54, 60)), f.rect(175, 180, 245, 196, (198, 54, 60)))
    F["SC"] = lambda f: (f.rect(0, 0, W, H, (0, 122, 61)), f.poly([(0, H), (0, 0), (200, 0)], (0, 63, 135)), f.poly([(0, H), (200, 0), (400, 0)], (252, 216, 86)), f.poly([(0, H), (400, 0), (W, 0), (W, 133)], (214, 40, 40)), f.poly([(0, H), (W, 133), (W, 266)], WHITE))
    F["SL"] = lambda f: f.hstripes([(30, 181, 58), WHITE, (0, 114, 198)])
    F["SG"] = lambda f: (f.hstripes([(239, 51, 64), WHITE]), f.crescent(110, 100, 65, WHITE, (239, 51, 64), 0.35, 0.85), [f.star(160 + 38 * math.cos(math.radians(a)), 100 + 38 * math.sin(math.radians(a)), 13, WHITE) for a in range(-90, 270, 72)])
    F["SK"] = lambda f: (f.hstripes([WHITE, (11, 78, 162), (238, 28, 37)]), f.shield(210, 200, 120, 160, WHITE, (238, 28, 37)), f.rect(202, 150, 218, 245, WHITE), f.rect(180, 165, 240, 178, WHITE), f.rect(185, 190, 235, 203, WHITE), f.d.pieslice([165, 230, 255, 300], 180, 360, fill=(11, 78, 162)))
    F["SI"] = lambda f: (f.hstripes([WHITE, (0, 93, 164), (237, 28, 36)]), f.shield(180, 140, 90, 110, (237, 28, 36), (0, 93, 164)), f.poly([(140, 160), (160, 130), (180, 150), (200, 130), (220, 160)], WHITE))
    F["SB"] = lambda f: (f.poly([(0, 0), (W, 0), (0, H)], (33, 95, 188)), f.poly([(W, 0), (W, H), (0, H)], (0, 122, 61)), f.band((-20, 420), (620, -20), 40, (252, 209, 22)), [f.star(x, y, 22, WHITE) for x, y in [(70, 60), (180, 60), (70, 170), (180, 170), (125, 115)]])
    F["SO"] = lambda f: (f.rect(0, 0, W, H, (65, 137, 221)), f.star(300, 200, 105, WHITE))

    def south_africa(g):
        g.rect(0, 0, W, H, (0, 122, 77))
        g.rect(0, 0, W, 133, (224, 60, 49))
        g.rect(0, 267, W, H, (0, 20, 137))
        g.poly([(0, 0), (170, 0), (330, 133), (W, 133), (W, 267), (330, 267), (170, H), (0, H)], WHITE)
        g.poly([(0, 0), (120, 0), (300, 160), (W, 160), (W, 240), (300, 240), (120, H), (0, H)], (0, 122, 77))
        g.poly([(0, 60), (240, 200), (0, 340)], (255, 182, 18))
        g.poly([(0, 90), (200, 200), (0, 310)], BLACK)
    F["ZA"] = south_africa
    F["ES"] = lambda f: (f.hstripes([(170, 21, 27), (241, 191, 0), (170, 21, 27)], [1, 2, 1]), f.shield(170, 200, 70, 90, (170, 21, 27), (241, 191, 0)), f.rect(125, 150, 140, 250, GREY), f.rect(200, 150, 215, 250, GREY))
    F["LK"] = lambda f: (f.rect(0, 0, W, H, (255, 190, 41)), f.rect(20, 20, 85, 380, (0, 85, 59)), f.rect(95, 20, 160, 380, (255, 121, 0)), f.rect(175, 20, 580, 380, (141, 32, 41)), f.poly([(300, 140), (420, 120), (460, 200), (420, 280), (330, 260), (290, 300)], (255, 190, 41)))
    F["SD"] = lambda f: (f.hstripes([(210, 16, 52), WHITE, BLACK]), f.hoist_triangle((0, 114, 41), 0.4))
    F["SR"] = lambda f: (f.hstripes([(55, 126, 63), WHITE, (180, 10, 45), WHITE, (55, 126, 63)], [2, 1, 4, 1, 2]), f.star(300, 200, 60, (236, 200, 29)))
    F["SZ"] = lambda f: (f.hstripes([(62, 94, 198), (255, 213, 32), (177, 12, 12), (255, 213, 32), (62, 94, 198)], [3, 1, 12, 1, 3]), f.d.ellipse([180, 150, 420, 250], fill=WHITE), f.d.pieslice([180, 150, 420, 250], 90, 270, fill=BLACK), f.rect(120, 195, 480, 205, (255, 213, 32)))
    F["SE"] = lambda f: f.nordic((0, 106, 167), (254, 204, 0), None, 64)

    def swiss(g):
        g.rect(100, 0, 500, H, (255, 0, 0))
        g.rect(265, 80, 335, 320, WHITE)
        g.rect(180, 165, 420, 235, WHITE)
    F["CH"] = swiss
    F["SY"] = lambda f: (f.hstripes([(206, 17, 38), WHITE, BLACK]), f.star(240, 200, 35, (0, 122, 61)), f.star(360, 200, 35, (0, 122, 61)))
    F["TW"] = lambda f: (f.rect(0, 0, W, H, (254, 0, 0)), f.rect(0, 0, 300, 200, (0, 0, 149)), f.sun(150, 100, 40, WHITE, 12, 1.6), f.disc(150, 100, 34, (0, 0, 149)), f.disc(150, 100, 28, WHITE))
    F["TJ"] = lambda f: (f.hstripes([(204, 0, 0), WHITE, (0, 102, 0)], [2, 3, 2]), f.poly([(250, 220), (260, 170), (280, 195), (300, 160), (320, 195), (340, 170), (350, 220)], (248, 195, 0)), [f.star(300 + 85 * math.cos(math.radians(a)), 215 + 85 * math.sin(math.radians(a)), 11, (248, 195, 0)) for a in range(-165, -10, 26)])
    F["TZ"] = lambda f: (f.poly([(0, 0), (W, 0), (0, H)], (30, 181, 58)), f.poly([(W, 0), (W, H), (0, H)], (0, 163, 221)), f.band((-20, 420), (620, -20), 140, (252, 209, 22)), f.band((-20, 420), (620, -20), 100, BLACK))
    F["TH"] = lambda f: f.hstripes([(165, 25, 49), WHITE, (45, 42, 74), WHITE, (165, 25, 49)], [1, 1, 2, 1, 1])
    F["TL"] = lambda f: (f.rect(0, 0, W, H, (220, 36, 31)), f.hoist_triangle((255, 199, 38), 0.5), f.hoist_triangle(BLACK, 0.33), f.star(65, 200, 35, WHITE, 5, -60))
    F["TG"] = lambda f: (f.hstripes([(0, 106, 78), (255, 206, 0)] * 2 + [(0, 106, 78)]), f.rect(0, 0, 240, 240, (210, 16, 52)), f.star(120, 120, 70, WHITE))
    F["TO"] = lambda f: (f.rect(0, 0, W, H, (193, 0, 0)), f.rect(0, 0, 250, 200, WHITE), f.rect(105, 30, 145, 170, (193, 0, 0)), f.rect(55, 80, 195, 120, (193, 0, 0)))
    F["TT"] = lambda f: (f.rect(0, 0, W, H, (206, 17, 38)), f.band((20, -20), (580, 420), 140, WHITE), f.band((20, -20), (580, 420), 100, BLACK))
    F["TN"] = lambda f: (f.rect(0, 0, W, H, (231, 0, 19)), f.disc(300, 200, 100, WHITE), f.crescent(300, 200, 75, (231, 0, 19), WHITE, 0.25, 0.8), f.star(320, 200, 40, (231, 0, 19)))
    F["TR"] = lambda f: (f.rect(0, 0, W, H, (227, 10, 23)), f.disc(225, 200, 100, WHITE), f.disc(250, 200, 80, (227, 10, 23)), f.star(345, 200, 45, WHITE, 5, 180))
    F["TM"] = lambda f: (f.rect(0, 0, W, H, (0, 132, 61)), f.rect(70, 0, 170, H, (200, 40, 50)), [f.rect(90, 30 + i * 70, 150, 70 + i * 70, (240, 160, 60)) for i in range(5)], f.crescent(260, 100, 50, WHITE, (0, 132, 61), 0.3, 0.8), [f.star(300 + (i % 2) * 30, 60 + i * 20, 10, WHITE) for i in range(5)])
    F["TC"] = lambda f: f.ensign(NAVY, ensign_shield((255, 210, 0), (250, 120, 0)))
    F["TV"] = lambda f: f.ensign((0, 156, 222), lambda g: [g.star(x, y, 20, (255, 206, 0)) for x, y in [(330, 280), (380, 330), (430, 250), (470, 320), (490, 180), (540, 250), (520, 120), (560, 60), (440, 140)]])
    F["UG"] = lambda f: (f.hstripes([BLACK, (252, 220, 4), (217, 0, 0)] * 2), f.disc(300, 200, 75, WHITE), f.poly([(290, 150), (320, 160), (310, 240), (330, 260), (280, 250)], GREY))
    F["UA"] = lambda f: f.hstripes([(0, 87, 183), (255, 215, 0)])
    F["AE"] = lambda f: (f.hstripes([(0, 115, 47), WHITE, BLACK]), f.rect(0, 0, 150, H, (255, 0, 0)))
    F["US"] = us_flag
    F["UY"] = lambda f: (f.hstripes([WHITE, (0, 56, 168)] * 4 + [WHITE]), f.rect(0, 0, 222, 222, WHITE), f.sun(111, 111, 40, (252, 209, 22), 16, 1.7))
    F["UZ"] = lambda f: (f.hstripes([(0, 153, 181), (206, 17, 38), WHITE, (206, 17, 38), (30, 181, 58)], [12, 1, 12, 1, 12]), f.crescent(110, 75, 45, WHITE, (0, 153, 181), 0.35, 0.82), [f.star(180 + c * 38, 40 + r * 35, 11, WHITE) for r in range(3) for c in range(5) if c >= 2 - r])
    F["VU"] = lambda f: (f.hstripes([(210, 16, 52), (0, 150, 57)]), f.band((0, 200), (W, 200), 30, BLACK), f.band((0, 200), (W, 200), 14, (253, 206, 18)), f.poly([(0, 0), (330, 200), (0, H)], (253, 206, 18)), f.poly([(0, 30), (280, 200), (0, 370)], BLACK), f.ring(90, 200, 45, 10, (253, 206, 18)))

    def vatican(g):
        g.rect(100, 0, 300, H, (255, 224, 0))
        g.rect(300, 0, 500, H, WHITE)
        g.band((360, 140), (450, 280), 16, (255, 200, 0))
        g.band((450, 140), (360, 280), 16, GREY)
        g.poly([(375, 80), (435, 80), (420, 130), (390, 130)], (255, 200, 0))
    F["VA"] = vatican
    F["VE"] = lambda f: (f.hstripes([(255, 204, 0), (0, 36, 125), (207, 20, 43)]), [f.star(300 + 95 * math.cos(math.radians(a)), 250 + 95 * math.sin(math.radians(a)), 14, WHITE) for a in range(-162, -10, 19)])
    F["VN"] = lambda f: (f.rect(0, 0, W, H, (218, 37, 29)), f.star(300, 205, 120, (255, 255, 0)))
    F["VG"] = lambda f: f.ensign(NAVY, ensign_shield((0, 130, 60), WHITE))
    F["VI"] = lambda f: (f.rect(0, 0, W, H, WHITE), f.poly([(300, 120), (380, 150), (360, 260), (300, 290), (240, 260), (220, 150)], (252, 209, 22)), f.shield(300, 200, 60, 80, (0, 56, 147), (206, 17, 38)), f.band((120, 170), (150, 240), 14, (0, 56, 147)), f.band((180, 170), (150, 240), 14, (0, 56, 147)), f.rect(445, 170, 460, 240, (0, 56, 147)))

    def wales(g):
        g.hstripes([WHITE, (0, 178, 65)])
        red = (210, 16, 52)
        g.poly([(170, 220), (200, 150), (260, 170), (330, 140), (400, 160), (430, 120), (470, 110), (460, 150), (420, 180),
                (440, 230), (480, 260), (440, 280), (400, 250), (360, 270), (380, 320), (340, 330), (320, 280), (260, 280),
                (240, 330), (200, 320), (220, 270), (150, 280), (110, 250), (150, 240)], red)
        g.poly([(260, 170), (240, 110), (300, 150)], red)
        g.poly([(330, 140), (330, 90), (370, 150)], red)
    F["G4"] = wales
    F["EH"] = lambda f: (f.hstripes([BLACK, WHITE, (0, 122, 61)]), f.hoist_triangle((206, 17, 38), 0.33), f.crescent(310, 200, 45, (206, 17, 38), WHITE, 0.3, 0.8), f.star(345, 200, 22, (206, 17, 38)))
    F["YE"] = lambda f: f.hstripes([(206, 17, 38), WHITE, BLACK])
    F["ZM"] = lambda f: (f.rect(0, 0, W, H, (25, 138, 0)), f.vstripes([(222, 32, 16), BLACK, (239, 125, 0)], x0=390, y0=170, x1=W, y1=H), f.poly([(450, 60), (490, 90), (530, 60), (510, 120), (470, 120)], (239, 125, 0)))
    F["ZW"] = lambda f: (f.hstripes([(49, 149, 64), (255, 210, 0), (215, 36, 40), BLACK, (215, 36, 40), (255, 210, 0), (49, 149, 64)]), f.poly([(0, 0), (230, 200), (0, H)], BLACK), f.poly([(0, 8), (215, 200), (0, 392)], WHITE), f.star(80, 200, 50, (215, 36, 40)), f.poly([(70, 170), (95, 165), (100, 230), (75, 235)], (255, 210, 0)))
    return F


def read_table():
    rows = []
    pat = re.compile(r'^\s*\{"((?:[^"\\]|\\.)*)", "([A-Z0-9]{2})", (\d+)\},\s*$')
    for line in open(TABLE, encoding="latin-1"):
        m = pat.match(line)
        if m:
            rows.append((m.group(1), m.group(2), int(m.group(3))))
    if len(rows) != 222:
        sys.exit("expected 222 countries in %s, found %d" % (TABLE, len(rows)))
    return rows


def paint(cell):
    sheet = Image.new("RGBA", (16 * cell, 16 * cell), (0, 0, 0, 0))
    flags = draw_flags()
    rows = read_table()
    jobs = [(index, code) for index, (_, code, _) in enumerate(rows)] + [(UK_CELL, "UK")]
    missing = [code for _, code in jobs if code != "UK" and code not in flags]
    if missing:
        sys.exit("no drawing for: " + " ".join(missing))
    for index, code in jobs:
        f = Flag()
        if code == "UK":
            f.union_jack()
        else:
            flags[code](f)
        # The supersampled canvas keeps its 3:2 shape across the cell's full
        # width, centred between transparent bands: the game draws a cell
        # into a box about as high as it is wide, where the flag then shows
        # in its own proportions. A hairline frame gives light flags an edge
        # on light buttons.
        fh = round(cell * H / W)
        small = f.img.resize((cell, fh), Image.LANCZOS)
        frame = ImageDraw.Draw(small)
        if small.getpixel((0, 0))[3] > 0 and small.getpixel((cell - 1, fh - 1))[3] > 0:
            frame.rectangle([0, 0, cell - 1, fh - 1], outline=(0, 0, 0, 70))
        sheet.paste(small, ((index % 16) * cell, (index // 16) * cell + (cell - fh) // 2))
    return sheet


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "Resources")
    big = paint(64)
    big.save(os.path.join(out, "CountryFlags1024.png"), optimize=True)
    big.resize((512, 512), Image.LANCZOS).save(os.path.join(out, "CountryFlags512.png"), optimize=True)


if __name__ == "__main__":
    main()
