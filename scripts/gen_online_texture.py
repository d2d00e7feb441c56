#!/usr/bin/python3
"""Paints Resources/Online.png, the lobby overlay's picture: white art on a
transparent ground, tinted by the overlay as it draws. Its cells, in texture
coordinates (u, v from the top left):

  box                 (0.01, 0.01)-(0.49, 0.49), drawn nine-part with corners of 0.18
  button              (0.01, 0.501)-(0.49, 0.624)
  highlighted button  (0.01, 0.626)-(0.49, 0.749)
  status icon         (0, 0.75)-(0.25, 1): a globe, the sign of being online

Usage: scripts/gen_online_texture.py [output.png]
"""
import math
import os
import sys

from PIL import Image, ImageDraw, ImageFilter

SIZE = 256
SS = 4  # supersampling for smooth edges
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def px(box):
    return [int(round(v * SIZE * SS)) for v in box]


def layer():
    return Image.new("RGBA", (SIZE * SS, SIZE * SS), (0, 0, 0, 0))


def rounded(img, box, radius, fill, outline=None, width=0):
    ImageDraw.Draw(img).rounded_rectangle(px(box), radius=int(radius * SIZE * SS), fill=fill, outline=outline,
                                          width=width * SS)


def vertical_alpha(img, box, top, bottom):
    """Scales the alpha inside box from top to bottom."""
    x0, y0, x1, y1 = px(box)
    data = img.load()
    for y in range(y0, y1):
        f = top + (bottom - top) * (y - y0) / max(1, y1 - y0 - 1)
        for x in range(x0, x1):
            r, g, b, a = data[x, y]
            data[x, y] = (r, g, b, int(a * f))


def panel(img):
    # The box: a soft rim, a fine bright edge and a calm interior, so that the
    # nine parts stretch cleanly (the corners hold the whole rounding).
    box = (0.01, 0.01, 0.49, 0.49)
    glow = layer()
    rounded(glow, box, 0.11, (255, 255, 255, 120))
    glow = glow.filter(ImageFilter.GaussianBlur(2 * SS))
    img.alpha_composite(glow)
    inner = (box[0] + 0.012, box[1] + 0.012, box[2] - 0.012, box[3] - 0.012)
    body = layer()
    rounded(body, inner, 0.1, (255, 255, 255, 210), outline=(255, 255, 255, 255), width=2)
    vertical_alpha(body, inner, 1.0, 0.8)
    img.alpha_composite(body)


def button(img, box, bright):
    shade = layer()
    rounded(shade, box, 0.05, (255, 255, 255, 160 if bright else 120))
    shade = shade.filter(ImageFilter.GaussianBlur(1 * SS))
    img.alpha_composite(shade)
    inner = (box[0] + 0.008, box[1] + 0.008, box[2] - 0.008, box[3] - 0.008)
    face = layer()
    rounded(face, inner, 0.045, (255, 255, 255, 255 if bright else 225), outline=(255, 255, 255, 255), width=2)
    vertical_alpha(face, inner, 1.0, 0.72 if bright else 0.6)
    img.alpha_composite(face)
    # A highlight across the upper half.
    shine = layer()
    x0, y0, x1, y1 = inner
    rounded(shine, (x0 + 0.01, y0 + 0.006, x1 - 0.01, y0 + (y1 - y0) * 0.45), 0.03,
            (255, 255, 255, 110 if bright else 70))
    img.alpha_composite(shine)


def globe(img):
    cx, cy, r = 0.125, 0.875, 0.095
    d = ImageDraw.Draw(img)
    w = int(0.012 * SIZE * SS)

    def p(x, y):
        return (x * SIZE * SS, y * SIZE * SS)

    d.ellipse([*p(cx - r, cy - r), *p(cx + r, cy + r)], outline=(255, 255, 255, 255), width=w)
    # Meridians: ellipses narrowing towards the centre line.
    for k in (0.45, 0.0):
        rx = r * k
        if rx > 0:
            d.ellipse([*p(cx - rx, cy - r), *p(cx + rx, cy + r)], outline=(255, 255, 255, 235), width=w)
        else:
            d.line([p(cx, cy - r), p(cx, cy + r)], fill=(255, 255, 255, 235), width=w)
    # Parallels.
    for t in (-0.5, 0.0, 0.5):
        y = cy + r * t
        half = r * math.sqrt(1 - t * t)
        d.line([p(cx - half, y), p(cx + half, y)], fill=(255, 255, 255, 235), width=w)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "Resources", "Online.png")
    img = layer()
    panel(img)
    button(img, (0.01, 0.501, 0.49, 0.624), False)
    button(img, (0.01, 0.626, 0.49, 0.749), True)
    globe(img)
    img = img.resize((SIZE, SIZE), Image.LANCZOS)
    img.save(out, optimize=True)


if __name__ == "__main__":
    main()
