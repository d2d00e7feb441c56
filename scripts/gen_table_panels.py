#!/usr/bin/python3
"""Paints the panels drawn over the table into Resources/:

- "ScoresBg.png": the score table's background. The program cuts it into a
  left cap (u 0-0.15), a stretched middle (0.15-0.84) and a right cap
  (0.84-1.0), all from v 0 to 0.77, and draws the separator line from
  (0.015, 0.806) to (0.765, 0.821).
- "MenuButtons.png": the frame of the corner buttons and the small score box,
  drawn as nine parts with a texture border of 0.2.

Usage: scripts/gen_table_panels.py [folder]
"""
import os
import random
import sys

from PIL import Image, ImageDraw, ImageFilter

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SS = 4


def vertical_gradient(w, h, top, bottom):
    img = Image.new("RGBA", (w, h))
    draw = ImageDraw.Draw(img)
    for y in range(h):
        t = y / max(1, h - 1)
        draw.line([(0, y), (w, y)], fill=tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(4)))
    return img


def panel(w, h, radius, fill_top, fill_bottom, border, border_width, grain=0):
    """A rounded panel with a gradient fill, a soft inner highlight and a rim."""
    mask = Image.new("L", (w, h), 0)
    ImageDraw.Draw(mask).rounded_rectangle((0, 0, w - 1, h - 1), radius, fill=255)
    body = vertical_gradient(w, h, fill_top, fill_bottom)
    if grain:
        rng = random.Random(3)
        noise = Image.new("L", (w // SS, h // SS))
        noise.putdata([128 + int(rng.gauss(0, grain)) for _ in range((w // SS) * (h // SS))])
        noise = noise.resize((w, h), Image.BILINEAR).filter(ImageFilter.GaussianBlur(SS))
        body = Image.composite(body, Image.new("RGBA", (w, h), (0, 0, 0, fill_bottom[3])),
                               noise.point(lambda v: max(0, min(255, 255 - (128 - v) * 2))))
    rim = Image.new("L", (w, h), 0)
    ImageDraw.Draw(rim).rounded_rectangle((0, 0, w - 1, h - 1), radius, outline=255, width=border_width)
    body = Image.composite(Image.new("RGBA", (w, h), border), body, rim)
    shine = Image.new("L", (w, h), 0)
    ImageDraw.Draw(shine).rounded_rectangle((border_width * 2, border_width * 2, w - border_width * 2,
                                             h * 0.45), radius * 0.7, fill=20)
    shine = shine.filter(ImageFilter.GaussianBlur(SS * 3))
    body = Image.composite(Image.new("RGBA", (w, h), (255, 255, 255, 255)), body, shine)
    body.putalpha(Image.composite(body.getchannel("A"), Image.new("L", (w, h), 0), mask))
    return body


def scores_bg(folder):
    W, H = 512, 256
    S = SS
    img = Image.new("RGBA", (W * S, H * S), (0, 0, 0, 0))
    body_h = int(0.77 * H * S)
    # A dark green baize panel with a gold rim, like the table under it.
    body = panel(W * S, body_h, 28 * S, (28, 70, 46, 255), (12, 38, 24, 255), (214, 178, 96, 255), 3 * S, grain=14)
    img.alpha_composite(body, (0, 0))
    # The separator line: a thin gold rule fading at both ends.
    x0, x1 = int(0.015 * W * S), int(0.765 * W * S)
    y0, y1 = int(0.806 * H * S), int(0.821 * H * S)
    line = Image.new("RGBA", (x1 - x0, y1 - y0), (232, 200, 120, 255))
    fade = Image.new("L", (x1 - x0, 1))
    n = x1 - x0
    fade.putdata([int(255 * min(1.0, min(i, n - 1 - i) / (n * 0.08))) for i in range(n)])
    line.putalpha(fade.resize((x1 - x0, y1 - y0)))
    img.alpha_composite(line, (x0, y0))
    img.resize((W, H), Image.LANCZOS).save(os.path.join(folder, "ScoresBg.png"))


def menu_buttons(folder):
    W, H = 128, 64
    S = SS
    img = Image.new("RGBA", (W * S, H * S), (0, 0, 0, 0))
    pad = int(0.01 * W * S) + S
    body = panel(W * S - 2 * pad, H * S - 2 * pad, 10 * S, (60, 66, 74, 230), (22, 24, 30, 230),
                 (200, 204, 212, 255), int(1.5 * S))
    img.alpha_composite(body, (pad, pad))
    img.resize((W, H), Image.LANCZOS).save(os.path.join(folder, "MenuButtons.png"))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "Resources")
    os.makedirs(folder, exist_ok=True)
    scores_bg(folder)
    menu_buttons(folder)
    print("wrote ScoresBg.png and MenuButtons.png to %s" % folder)


if __name__ == "__main__":
    main()
