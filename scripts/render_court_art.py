#!/usr/bin/python3
"""Renders the court figures of the standard decks at build time from the
Debian package gnome-cards-data (GPL-3+ card art of AisleRiot) and writes them
as the card library's court element pictures:

    /usr/bin/python3 scripts/render_court_art.py <svgz> <resource folder>

Each of "Classic Jacks.png", "Classic Queens.png" and "Classic Kings.png" in
"Elements/Element Courts" is a 2 x 2 grid of the framed figures: hearts top
left, spades top right, diamonds bottom right, clubs bottom left. Nothing
rendered here is committed.
"""
import os
import subprocess
import sys
import tempfile

from PIL import Image

# The "anglo" sheet: 13 columns (ace .. king) by 5 rows (clubs, diamonds,
# hearts, spades, jokers and back), 202.5 x 315 units a card.
COLS, CELL_W, CELL_H = 13, 202.5, 315.0
ROWS = {"c": 0, "d": 1, "h": 2, "s": 3}
COURT_COLS = {"Jacks": 10, "Queens": 11, "Kings": 12}
# The figure's frame inside a card, as fractions of the card.
FRAME = (0.156, 0.100, 0.841, 0.898)
CARD_PX = 450  # rendered card width in pixels: cells near the size they are drawn at


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: render_court_art.py <svgz> <resource folder>")
    svgz, out = sys.argv[1], sys.argv[2]
    courts = os.path.join(out, "Elements", "Element Courts")
    os.makedirs(courts, exist_ok=True)
    zoom = CARD_PX / CELL_W
    with tempfile.TemporaryDirectory() as tmp:
        sheet_png = os.path.join(tmp, "sheet.png")
        subprocess.run(["rsvg-convert", "-z", "%.6f" % zoom, "-o", sheet_png, svgz], check=True)
        sheet = Image.open(sheet_png).convert("RGBA")
    cw, ch = CELL_W * zoom, CELL_H * zoom
    fx0, fy0, fx1, fy1 = FRAME
    fw, fh = int((fx1 - fx0) * cw), int((fy1 - fy0) * ch)
    for name, col in COURT_COLS.items():
        grid = Image.new("RGBA", (fw * 2, fh * 2), (255, 255, 255, 0))
        for suit, (gx, gy) in (("h", (0, 0)), ("s", (1, 0)), ("d", (1, 1)), ("c", (0, 1))):
            x0 = col * cw + fx0 * cw
            y0 = ROWS[suit] * ch + fy0 * ch
            cell = sheet.crop((int(round(x0)), int(round(y0)), int(round(x0)) + fw, int(round(y0)) + fh))
            flat = Image.new("RGBA", cell.size, (255, 255, 255, 255))
            flat.alpha_composite(cell)
            # The paper inside the frame lets the deck's own card colour show.
            px = flat.load()
            for y in range(flat.size[1]):
                for x in range(flat.size[0]):
                    r, g, b, a = px[x, y]
                    if r >= 248 and g >= 248 and b >= 248:
                        px[x, y] = (255, 255, 255, 0)
            grid.paste(flat, (gx * fw, gy * fh))
        target = os.path.join(courts, "Classic %s.png" % name)
        tmp_target = target + ".tmp.png"
        grid.save(tmp_target)
        os.replace(tmp_target, target)


if __name__ == "__main__":
    main()
