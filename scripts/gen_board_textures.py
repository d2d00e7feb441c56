#!/usr/bin/python3
"""Paints the table and background textures of the board sets (31 JPEGs) and
the twelve table shape masks "BoardShape1.png" ... "BoardShape12.png" into
Resources/.

Every material texture is tileable: its noise is made by filtering white noise
in the frequency domain, which is periodic by construction, and every stripe,
ring or cell pattern repeats a whole number of times across the picture. The
"Wood & Velvet" pictures and "WoodTable" are whole table tops (a velvet or
plank field inside a wooden rim) and are drawn once over the table.

The masks are white where the table is (alpha 255) and transparent outside;
a grey band just inside the outline darkens the table picture there (the
engine's mask rule multiplies by the grey), which gives the table its rim.

Usage: scripts/gen_board_textures.py [output folder]
"""
import os
import sys

import numpy as np
from PIL import Image

N = 512
QUALITY = 85
RNG = np.random.default_rng(20261214)


# ---------------------------------------------------------------------------
# Periodic noise and helpers

def noise(beta=2.0, size=N, aniso=(1.0, 1.0), low_cut=1.0):
    """Tileable fractal noise in 0..1: white noise shaped by 1 / f^beta."""
    white = RNG.standard_normal((size, size))
    fy = np.fft.fftfreq(size)[:, None] * size * aniso[1]
    fx = np.fft.fftfreq(size)[None, :] * size * aniso[0]
    f = np.sqrt(fx * fx + fy * fy)
    f[0, 0] = 1.0
    amp = 1.0 / np.power(np.maximum(f, low_cut), beta / 2.0)
    amp[0, 0] = 0.0
    out = np.real(np.fft.ifft2(np.fft.fft2(white) * amp))
    out -= out.min()
    out /= max(out.max(), 1e-9)
    return out


def grid():
    y, x = np.mgrid[0:N, 0:N].astype(np.float64)
    return x / N, y / N


def colourise(v, dark, light):
    """Maps 0..1 onto a two-colour ramp; colours are 0..255 triples."""
    d = np.array(dark, dtype=np.float64)
    l = np.array(light, dtype=np.float64)
    return d[None, None, :] + (l - d)[None, None, :] * v[:, :, None]


def ramp(v, stops):
    """Maps 0..1 through a list of (position, colour) stops."""
    pos = np.array([p for p, _ in stops])
    cols = np.array([c for _, c in stops], dtype=np.float64)
    out = np.empty(v.shape + (3,))
    for ch in range(3):
        out[:, :, ch] = np.interp(v, pos, cols[:, ch])
    return out


def shade(img, light):
    """Multiplies a picture by a 0..2 light factor."""
    return img * light[:, :, None]


def emboss(height, strength=1.0):
    """A light factor from a height field, lit from the top left (periodic)."""
    gx = np.roll(height, -1, axis=1) - np.roll(height, 1, axis=1)
    gy = np.roll(height, -1, axis=0) - np.roll(height, 1, axis=0)
    return 1.0 + strength * (-gx - gy)


def save(img, folder, name):
    arr = np.clip(img, 0, 255).astype(np.uint8)
    Image.fromarray(arr, "RGB").save(os.path.join(folder, name + ".jpg"), quality=QUALITY, optimize=True)


# ---------------------------------------------------------------------------
# Materials

def plain():
    return colourise(noise(2.5), (124, 124, 124), (132, 132, 132))


def blinds():
    x, y = grid()
    slats = 24
    t = (y * slats) % 1.0
    profile = 0.75 + 0.35 * np.sin(np.pi * t) - 0.25 * (t > 0.93)
    base = colourise(noise(1.2, aniso=(1.0, 0.08)), (196, 184, 160), (226, 216, 194))
    return shade(base, profile)


def cement():
    n = 0.55 * noise(2.2) + 0.3 * noise(0.8) + 0.15 * noise(3.0)
    img = colourise(n, (112, 110, 104), (176, 172, 164))
    pits = noise(0.3) > 0.83
    img[pits] *= 0.72
    return img


def checkered():
    x, y = grid()
    cells = 8
    c = ((np.floor(x * cells) + np.floor(y * cells)) % 2)[:, :, None]
    grain = noise(1.5)[:, :, None]
    dark = np.array([70, 22, 26]) * (0.9 + 0.2 * grain)
    light = np.array([226, 214, 188]) * (0.92 + 0.12 * grain)
    img = c * light + (1 - c) * dark
    edge = np.minimum((x * cells) % 1.0, (y * cells) % 1.0)
    return shade(img, 1.0 - 0.18 * (edge < 0.02))


def glass():
    n = noise(2.8)
    caustic = np.abs(np.sin(noise(2.4) * 18.0))
    v = 0.5 * n + 0.5 * (1 - caustic) ** 3
    return colourise(v, (62, 112, 120), (196, 232, 236))


def leather():
    h = noise(1.4)
    cells = np.abs(np.sin(noise(1.8) * 40.0)) * np.abs(np.sin(noise(1.8) * 40.0))
    height = 0.6 * h + 0.4 * (1 - cells)
    base = colourise(0.6 * noise(2.6) + 0.4 * height, (62, 34, 18), (128, 76, 42))
    return shade(base, emboss(height, 6.0))


def metal_brushed(dark, light):
    streaks = noise(1.6, aniso=(1.0, 0.02))
    fine = noise(0.6, aniso=(1.0, 0.05))
    v = 0.6 * streaks + 0.4 * fine
    return colourise(v, dark, light)


def metal1():
    return metal_brushed((132, 136, 142), (214, 218, 224))


def metal2():
    # Tread plate: raised diagonal bars in a staggered grid on brushed steel.
    x, y = grid()
    base = metal_brushed((104, 108, 114), (170, 174, 180))
    cells = 16
    cx = (x * cells) % 1.0 - 0.5
    cy = (y * cells) % 1.0 - 0.5
    odd = (np.floor(x * cells) + np.floor(y * cells)) % 2 == 1
    u = np.where(odd, cx + cy, cx - cy) / np.sqrt(2)
    w = np.where(odd, cx - cy, cx + cy) / np.sqrt(2)
    bar = np.clip(1.0 - (np.abs(u) / 0.34) ** 2 - (np.abs(w) / 0.09) ** 2, 0, 1)
    img = shade(base, emboss(bar * 0.35, 2.5))
    return img + bar[:, :, None] * 22


def metal3():
    # Hammered copper-bronze.
    height = noise(2.6, low_cut=12.0)
    base = colourise(0.5 * noise(2.0) + 0.5 * height, (112, 70, 40), (196, 138, 88))
    return shade(base, emboss(height, 9.0))


def metal4():
    # Dark scratched steel.
    base = metal_brushed((70, 72, 78), (124, 126, 134))
    scratches = noise(0.4, aniso=(1.0, 0.03)) > 0.82
    base[scratches] += 26
    return base


def paper():
    fibres = 0.5 * noise(0.9, aniso=(0.3, 1.0)) + 0.5 * noise(0.9, aniso=(1.0, 0.3))
    v = 0.6 * noise(2.4) + 0.4 * fibres
    return colourise(v, (214, 206, 186), (246, 242, 228))


def pond():
    h = noise(2.6)
    ripples = 0.5 + 0.5 * np.sin(h * 30.0)
    v = 0.55 * h + 0.45 * ripples
    img = colourise(v, (18, 52, 44), (74, 120, 96))
    return shade(img, emboss(h, 5.0))


def sea():
    waves = noise(2.2, aniso=(1.0, 0.35))
    crest = np.clip((np.sin(waves * 26.0) - 0.6) / 0.4, 0, 1)
    img = colourise(waves, (14, 46, 96), (46, 112, 168))
    return img + crest[:, :, None] * np.array([90, 90, 70])[None, None, :]


def stone1():
    # Granite: speckles over a grey ground.
    ground = noise(2.2)
    img = colourise(ground, (104, 102, 100), (160, 156, 150))
    specks = noise(0.2)
    img[specks > 0.72] = img[specks > 0.72] * 0.45
    img[specks < 0.25] = img[specks < 0.25] * 1.25
    return img


def stone2():
    # Slate: layered blue-grey with cleavage lines.
    x, y = grid()
    layers = noise(1.8, aniso=(1.0, 0.1))
    v = 0.7 * layers + 0.3 * noise(2.6)
    img = colourise(v, (58, 64, 74), (112, 120, 132))
    lines = np.abs(np.sin((y * 6 + layers * 1.5) * np.pi)) < 0.04
    img[lines] *= 0.7
    return img


def stone3():
    # Marble: white with grey-green veins.
    x, y = grid()
    turb = noise(2.2)
    veins = np.abs(np.sin((x * 3 + y * 2 + turb * 3.0) * np.pi))
    v = np.power(veins, 0.35)
    return ramp(v, [(0.0, (96, 110, 104)), (0.35, (190, 196, 192)), (1.0, (240, 238, 232))])


def wood(dark, light, rings=9, plank_rows=0, figure=1.0):
    """Planks running across: thin late-wood lines that wander with periodic
    turbulence over long fibre streaks."""
    x, y = grid()
    turb = noise(3.6, aniso=(1.0, 0.3))
    row = np.floor(y * plank_rows) if plank_rows else np.zeros_like(y)
    g = (y * rings * 3 + turb * 1.6 * figure + row * 0.37 + 0.15 * np.sin(2 * np.pi * x * 2)) % 1.0
    lines = np.exp(-((g - 0.5) ** 2) / (2 * 0.09 ** 2))
    fibres = noise(0.7, aniso=(1.0, 0.03))
    blotch = noise(2.2)
    v = 0.55 * fibres + 0.45 * blotch
    img = colourise(v, dark, light)
    img = shade(img, 1.0 - 0.3 * lines)
    if plank_rows:
        edge = (y * plank_rows) % 1.0
        img = shade(img, 1.0 - 0.45 * (edge < 0.012) + 0.08 * (edge > 0.988))
        # Staggered butt joints, and each plank a little lighter or darker.
        jx = (x + row * 0.37) % 1.0
        joint = np.abs(jx - 0.5) < 0.004
        img[joint] *= 0.6
        tone = 0.92 + 0.16 * ((row * 0.618) % 1.0)
        img = shade(img, tone)
    return img


def wood1():
    return wood((118, 72, 38), (188, 130, 76), rings=8, plank_rows=4)


def wood2():
    return wood((70, 40, 22), (132, 84, 50), rings=11, plank_rows=0)


def wood3():
    return wood((140, 52, 30), (196, 104, 64), rings=7, plank_rows=6)


def wood4():
    return wood((170, 128, 78), (226, 190, 136), rings=6, plank_rows=0, figure=1.4)


def wood5():
    return wood((34, 22, 16), (86, 58, 40), rings=14, plank_rows=8)


def velvet(dark, light):
    pile = noise(2.4)
    sheen = noise(1.2, aniso=(0.6, 1.0))
    v = 0.7 * pile + 0.3 * sheen
    return colourise(v, dark, light)


def velvet1():
    return velvet((96, 10, 22), (170, 34, 48))


def velvet2():
    return velvet((12, 30, 92), (40, 70, 156))


def velvet3():
    return velvet((14, 74, 36), (42, 130, 72))


def velvet4():
    return velvet((58, 16, 74), (118, 48, 138))


def green_felt():
    fibres = noise(0.5)
    v = 0.5 * noise(2.5) + 0.5 * fibres
    return colourise(v, (20, 92, 44), (44, 136, 70))


def framed(field, rim_wood, border=0.085, inner_line=(214, 176, 96)):
    """A table top: the field inside a wooden rim with a bevel and an inlay line."""
    x, y = grid()
    cx = np.minimum(x, 1 - x)
    cy = np.minimum(y, 1 - y)
    d = np.minimum(cx, cy)  # distance to the nearest edge, 0..0.5
    img = field.copy()
    rim = d < border
    # Rim grain runs along each side: swap the wood for the vertical sides.
    vertical = cx < cy
    wood_h = rim_wood
    wood_v = np.transpose(rim_wood, (1, 0, 2))
    wood_px = np.where(vertical[:, :, None], wood_v, wood_h)
    bevel = 1.0 + 0.35 * np.clip((d - border * 0.5) / (border * 0.5), -1, 1) * np.where(d < border * 0.5, -1, 1)
    img[rim] = (wood_px * bevel[:, :, None])[rim]
    # Inlay line and a shadow where the field meets the rim.
    line = (d >= border) & (d < border + 0.006)
    img[line] = np.array(inner_line)
    shadow = (d >= border + 0.006) & (d < border + 0.03)
    img[shadow] *= (0.6 + 0.4 * (d[shadow] - border - 0.006) / 0.024)[:, None]
    # Outer edge darkened a little.
    outer = d < 0.006
    img[outer] *= 0.55
    return img


def velvet_wood_border1():
    return framed(velvet((14, 74, 36), (42, 130, 72)), wood((62, 34, 18), (120, 70, 38), rings=10))


def velvet_wood_border2():
    return framed(velvet((96, 10, 22), (170, 34, 48)), wood((40, 22, 12), (92, 56, 32), rings=12))


def velvet_wood_border3():
    return framed(velvet((12, 30, 92), (40, 70, 156)), wood((150, 106, 60), (210, 164, 104), rings=8))


def velvet_wood_border4():
    return framed(velvet((58, 16, 74), (118, 48, 138)), wood((30, 20, 14), (78, 54, 36), rings=14),
                  inner_line=(200, 200, 210))


def wood_table():
    field = wood((150, 96, 52), (206, 150, 92), rings=5, plank_rows=7)
    return framed(field, wood((86, 48, 24), (140, 88, 48), rings=10), border=0.06, inner_line=(60, 34, 18))


TEXTURES = [
    ("Plain", plain), ("Blinds", blinds), ("Cement", cement), ("Checkered", checkered),
    ("Glass", glass), ("Leather", leather), ("Metal1", metal1), ("Metal2", metal2),
    ("Metal3", metal3), ("Metal4", metal4), ("Paper", paper), ("Pond", pond), ("Sea", sea),
    ("Stone1", stone1), ("Stone2", stone2), ("Stone3", stone3), ("Wood1", wood1),
    ("Wood2", wood2), ("Wood3", wood3), ("Wood4", wood4), ("Wood5", wood5),
    ("Velvet1", velvet1), ("Velvet2", velvet2), ("Velvet3", velvet3), ("Velvet4", velvet4),
    ("GreenFelt", green_felt), ("VelvetWoodBorder1", velvet_wood_border1),
    ("VelvetWoodBorder2", velvet_wood_border2), ("VelvetWoodBorder3", velvet_wood_border3),
    ("VelvetWoodBorder4", velvet_wood_border4), ("WoodTable", wood_table),
]


# ---------------------------------------------------------------------------
# Shape masks: signed distance (negative inside, in picture fractions)

def sd_round_rect(x, y, hw, hh, r):
    qx = np.abs(x) - (hw - r)
    qy = np.abs(y) - (hh - r)
    out = np.sqrt(np.maximum(qx, 0) ** 2 + np.maximum(qy, 0) ** 2)
    return out + np.minimum(np.maximum(qx, qy), 0) - r


def sd_ellipse(x, y, a, b):
    # Approximate: scaled distance.
    k = np.sqrt((x / a) ** 2 + (y / b) ** 2)
    return (k - 1) * min(a, b)


def sd_superellipse(x, y, a, b, n):
    k = (np.abs(x / a) ** n + np.abs(y / b) ** n) ** (1.0 / n)
    return (k - 1) * min(a, b)


def sd_polygon(x, y, sides, radius, rotation=0.0, sx=1.0, sy=1.0):
    x = x / sx
    y = y / sy
    ang = np.arctan2(y, x) - rotation
    sector = 2 * np.pi / sides
    a = (ang % sector) - sector / 2
    r = np.sqrt(x * x + y * y)
    return (r * np.cos(a) - radius * np.cos(sector / 2)) * min(sx, sy)


def sd_chamfer(x, y, hw, hh, c):
    d_rect = np.maximum(np.abs(x) - hw, np.abs(y) - hh)
    d_cut = (np.abs(x) + np.abs(y) - (hw + hh - c)) / np.sqrt(2)
    return np.maximum(d_rect, d_cut)


def sd_scalloped(x, y, hw, hh, r):
    d_rect = np.maximum(np.abs(x) - hw, np.abs(y) - hh)
    corner = r - np.sqrt((np.abs(x) - hw) ** 2 + (np.abs(y) - hh) ** 2)
    return np.maximum(d_rect, corner)


def sd_stadium(x, y, hw, hh):
    r = hh
    qx = np.maximum(np.abs(x) - (hw - r), 0)
    return np.sqrt(qx * qx + y * y) - r


E = 0.485  # half size with a small margin for the soft edge

SHAPES = [
    lambda x, y: sd_round_rect(x, y, E, E, 0.02),           # 1 square corners, softened
    lambda x, y: sd_round_rect(x, y, E, E, 0.12),           # 2 rounded
    lambda x, y: sd_ellipse(x, y, E, E),                    # 3 oval
    lambda x, y: sd_polygon(x, y, 8, E / np.cos(np.pi / 8), np.pi / 8),  # 4 octagon
    lambda x, y: sd_chamfer(x, y, E, E, 0.16),              # 5 cut corners
    lambda x, y: sd_round_rect(x, y, E, E, 0.06),           # 6 gently rounded (framed tops)
    lambda x, y: sd_superellipse(x, y, E, E, 2.6),          # 7 soft cushion
    lambda x, y: sd_polygon(x, y, 6, E / np.cos(np.pi / 6), 0.0, 1.0, np.cos(np.pi / 6)),  # 8 hexagon
    lambda x, y: sd_stadium(x, y, E, E * 0.8),              # 9 stadium
    lambda x, y: sd_scalloped(x, y, E, E, 0.12),            # 10 scalloped corners
    lambda x, y: sd_superellipse(x, y, E, E, 4.0),          # 11 squircle
    lambda x, y: sd_round_rect(x, y, E, E * 0.86, 0.2),     # 12 wide rounded
]


def make_mask(sd_func, size=N):
    ss = 2
    y, x = np.mgrid[0:size * ss, 0:size * ss].astype(np.float64)
    x = (x + 0.5) / (size * ss) - 0.5
    y = (y + 0.5) / (size * ss) - 0.5
    d = sd_func(x, y)
    px = 1.0 / size
    alpha = np.clip(0.5 - d / px, 0, 1)
    # Rim: a darker band 1.5 % wide just inside the outline, brightest inside.
    depth = np.clip(-d / 0.015, 0, 1)
    grey = 0.62 + 0.38 * np.sqrt(depth)
    alpha = alpha.reshape(size, ss, size, ss).mean(axis=(1, 3))
    grey = grey.reshape(size, ss, size, ss).mean(axis=(1, 3))
    g = np.clip(grey * 255 + 0.5, 0, 255).astype(np.uint8)
    g[grey > 0.995] = 255
    rgba = np.dstack([g, g, g, np.clip(alpha * 255 + 0.5, 0, 255).astype(np.uint8)])
    return Image.fromarray(rgba, "RGBA")


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "Resources")
    os.makedirs(folder, exist_ok=True)
    for name, func in TEXTURES:
        save(func(), folder, name)
    for i, func in enumerate(SHAPES):
        make_mask(func).save(os.path.join(folder, "BoardShape%d.png" % (i + 1)), optimize=True)


if __name__ == "__main__":
    main()
