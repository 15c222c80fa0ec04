#!/usr/bin/env python3
"""Draws the data view navigator's button pictures: for each button an
18 by 18 picture "DG_" + name + ".bmp" and its disabled form "DGD_" + name +
".bmp", on pure magenta, the colour the program shows as the button's face.

    navigator_pictures.py FOLDER
    navigator_pictures.py --check FOLDER   # the folder's pictures are what it draws

The committed copies live in dbdesign/gui/System/Buttons; run this again
after changing a drawing and commit what it writes. The check compares
pixels, not bytes."""
import os
import sys

from PIL import Image, ImageDraw

MAGENTA = (255, 0, 255)
INK = (40, 72, 140)
GREEN = (30, 130, 60)
RED = (190, 40, 40)
DISABLED = (150, 150, 150)


def tri(d, box, direction, fill):
    x0, y0, x1, y1 = box
    mx, my = (x0 + x1) / 2, (y0 + y1) / 2
    d.polygon({"left": [(x1, y0), (x1, y1), (x0, my)], "right": [(x0, y0), (x0, y1), (x1, my)]}[direction], fill=fill)


def first(d, c):
    d.rectangle([4, 4, 5, 13], fill=c)
    tri(d, (6, 4, 13, 13), "left", c)


def prior(d, c):
    tri(d, (5, 4, 12, 13), "left", c)


def next_(d, c):
    tri(d, (6, 4, 13, 13), "right", c)


def last(d, c):
    tri(d, (4, 4, 11, 13), "right", c)
    d.rectangle([12, 4, 13, 13], fill=c)


def insert(d, c):
    d.rectangle([8, 3, 9, 14], fill=c)
    d.rectangle([3, 8, 14, 9], fill=c)


def delete(d, c):
    d.rectangle([3, 8, 14, 9], fill=c)


def edit(d, c):
    d.line([(4, 13), (13, 4)], fill=c, width=2)
    d.polygon([(3, 14), (4, 11), (6, 13)], fill=c)


def post(d, c):
    d.line([(3, 9), (7, 13), (14, 4)], fill=c, width=2)


def cancel(d, c):
    d.line([(4, 4), (13, 13)], fill=c, width=2)
    d.line([(4, 13), (13, 4)], fill=c, width=2)


def refresh(d, c):
    d.arc([3, 3, 14, 14], 30, 320, fill=c, width=2)
    d.polygon([(11, 2), (15, 6), (10, 7)], fill=c)


def bookmark(d, c):
    d.polygon([(5, 3), (12, 3), (12, 14), (8, 10), (5, 14)], fill=c)


def back_bookmark(d, c):
    bookmark(d, c)
    tri(d, (1, 6, 4, 11), "left", c)


def filter_(d, c):
    d.polygon([(3, 4), (14, 4), (10, 9), (10, 14), (7, 12), (7, 9)], fill=c)


def view_record(d, c):
    d.rectangle([3, 4, 14, 13], outline=c)
    d.rectangle([5, 6, 12, 7], fill=c)
    d.rectangle([5, 10, 12, 11], fill=c)


def locate(d, c):
    d.ellipse([3, 3, 14, 14], outline=c, width=2)
    d.rectangle([8, 8, 9, 9], fill=c)


def search(d, c):
    d.ellipse([3, 3, 11, 11], outline=c, width=2)
    d.line([(10, 10), (14, 14)], fill=c, width=2)


# The navigator's buttons in order, with their drawing and ink.
BUTTONS = [
    ("FirstRecord", first, INK), ("PriorRecord", prior, INK), ("NextRecord", next_, INK),
    ("LastRecord", last, INK), ("Insert", insert, GREEN), ("Delete", delete, RED), ("Edit", edit, INK),
    ("PostChanges", post, GREEN), ("CancelChanges", cancel, RED), ("RefreshContents", refresh, INK),
    ("Bookmark", bookmark, INK), ("BackBookmark", back_bookmark, INK), ("FilterDataset", filter_, INK),
    ("ViewCurrentRecord", view_record, INK), ("LocateRecord", locate, INK), ("SearchDataset", search, INK),
]


def pictures():
    for name, draw, ink in BUTTONS:
        for prefix, colour in (("DG_", ink), ("DGD_", DISABLED)):
            image = Image.new("RGB", (18, 18), MAGENTA)
            draw(ImageDraw.Draw(image), colour)
            yield prefix + name + ".bmp", image


def check(folder):
    wrong = []
    for name, image in pictures():
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            wrong.append(name + " is missing")
            continue
        with Image.open(path) as stored:
            if stored.convert("RGB").tobytes() != image.tobytes():
                wrong.append(name + " differs from its drawing")
    for line in wrong:
        print(line)
    return 1 if wrong else 0


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--check":
        return check(sys.argv[2])
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    os.makedirs(sys.argv[1], exist_ok=True)
    for name, image in pictures():
        image.save(os.path.join(sys.argv[1], name), "BMP")
    return 0


if __name__ == "__main__":
    sys.exit(main())
