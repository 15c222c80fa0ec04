#!/usr/bin/env python3
"""Draws the built-in pictures every built application receives (drop-down
arrows, upload buttons, check boxes, sort and filter marks, stars, ...) into
a folder, as the files the resource generator registers by name.

    builtin_images.py FOLDER
    builtin_images.py --check FOLDER   # the folder's pictures are what it draws

The committed copies live in controls/System/Buttons; run this again after
changing a drawing and commit what it writes. The check compares pixels,
not bytes, so that another build of the image library passes."""
import os
import sys

from PIL import Image, ImageDraw

INK = (64, 64, 64)
BLUE = (44, 104, 180)
RED = (200, 40, 40)
GOLD = (236, 176, 24)
EDGE = (120, 120, 120)
FACE = (240, 240, 240)


def canvas(w, h, background=None):
    if background is None:
        return Image.new("RGBA", (w, h), (0, 0, 0, 0))
    return Image.new("RGBA", (w, h), background + (255,))


def triangle(d, box, direction, fill):
    x0, y0, x1, y1 = box
    mx, my = (x0 + x1) / 2, (y0 + y1) / 2
    points = {
        "down": [(x0, y0), (x1, y0), (mx, y1)],
        "up": [(x0, y1), (x1, y1), (mx, y0)],
        "left": [(x1, y0), (x1, y1), (x0, my)],
        "right": [(x0, y0), (x0, y1), (x1, my)],
    }[direction]
    d.polygon(points, fill=fill)


def button_face(w, h):
    image = canvas(w, h, FACE)
    d = ImageDraw.Draw(image)
    d.rectangle([0, 0, w - 1, h - 1], outline=EDGE)
    return image, d


def combo_arrow():
    image, d = button_face(17, 20)
    triangle(d, (4, 8, 12, 12), "down", INK)
    return image


def upload(kind):
    image = canvas(16, 16)
    d = ImageDraw.Draw(image)
    d.ellipse([0, 0, 15, 15], fill=BLUE if kind != "remove" else RED)
    white = (255, 255, 255)
    if kind == "add":
        d.rectangle([7, 3, 8, 12], fill=white)
        d.rectangle([3, 7, 12, 8], fill=white)
    elif kind == "remove":
        d.rectangle([3, 7, 12, 8], fill=white)
    else:
        triangle(d, (3, 3, 12, 9), "up", white)
        d.rectangle([6, 9, 9, 12], fill=white)
    return image


def check_box(checked):
    image = Image.new("RGB", (13, 13), (255, 255, 255))
    d = ImageDraw.Draw(image)
    d.rectangle([0, 0, 12, 12], outline=EDGE)
    if checked:
        d.line([(3, 6), (5, 9), (10, 3)], fill=INK, width=2)
    return image


def arrow(direction, size=9):
    image = canvas(size, size)
    triangle(ImageDraw.Draw(image), (1, 1, size - 2, size - 2), direction, INK)
    return image


def arrow_background():
    image, d = button_face(18, 18)
    return image


def date_button():
    image, d = button_face(16, 16)
    d.rectangle([3, 4, 12, 12], fill=(255, 255, 255), outline=INK)
    d.rectangle([3, 4, 12, 6], fill=RED)
    for x in (5, 8, 11):
        for y in (8, 10):
            d.point((x, y), fill=INK)
    return image


def popup_close():
    image = canvas(16, 16)
    d = ImageDraw.Draw(image)
    d.rounded_rectangle([0, 0, 15, 15], radius=3, fill=RED)
    d.line([(4, 4), (11, 11)], fill=(255, 255, 255), width=2)
    d.line([(11, 4), (4, 11)], fill=(255, 255, 255), width=2)
    return image


def blank():
    return canvas(1, 1)


def funnel(off):
    image = canvas(16, 16)
    d = ImageDraw.Draw(image)
    d.polygon([(1, 2), (14, 2), (9, 8), (9, 13), (6, 14), (6, 8)], fill=BLUE if not off else EDGE, outline=INK)
    if off:
        d.line([(1, 14), (14, 1)], fill=RED, width=2)
    return image


def search():
    image = canvas(16, 16)
    d = ImageDraw.Draw(image)
    d.ellipse([1, 1, 10, 10], outline=INK, width=2)
    d.line([(9, 9), (14, 14)], fill=INK, width=3)
    return image


def sort_arrow(direction):
    image = canvas(9, 5)
    triangle(ImageDraw.Draw(image), (0, 0, 8, 4), direction, INK)
    return image


def sort_mark(ascending):
    image = canvas(16, 16)
    d = ImageDraw.Draw(image)
    triangle(d, (2, 3, 8, 12), "up" if ascending else "down", INK)
    for i, width in enumerate((2, 4, 6) if ascending else (6, 4, 2)):
        y = 4 + i * 3
        d.rectangle([10, y, 10 + width - 1, y + 1], fill=BLUE)
    return image


def invalid_input():
    image = canvas(16, 16)
    d = ImageDraw.Draw(image)
    d.ellipse([0, 0, 15, 15], fill=RED)
    d.rectangle([7, 3, 8, 9], fill=(255, 255, 255))
    d.rectangle([7, 11, 8, 12], fill=(255, 255, 255))
    return image


def star(size):
    import math
    image = canvas(size, size)
    d = ImageDraw.Draw(image)
    c, outer, inner = (size - 1) / 2, (size - 1) / 2, (size - 1) / 5
    points = []
    for i in range(10):
        radius = outer if i % 2 == 0 else inner
        angle = math.pi / 2 + i * math.pi / 5
        points.append((c + radius * math.cos(angle), c - radius * math.sin(angle)))
    d.polygon(points, fill=GOLD, outline=(160, 110, 0))
    return image


DRAWINGS = [
    ("combo_arrow.png", combo_arrow),
    ("upl_add.png", lambda: upload("add")),
    ("upl_up.png", lambda: upload("up")),
    ("upl_remove.png", lambda: upload("remove")),
    ("CheckBoxChecked.bmp", lambda: check_box(True)),
    ("CheckBoxUnchecked.bmp", lambda: check_box(False)),
    ("arrow.gif", lambda: arrow("right", 8)),
    ("arrowBG.png", arrow_background),
    ("arrowDown.gif", lambda: arrow("down")),
    ("arrowL.gif", lambda: arrow("left")),
    ("arrowR.gif", lambda: arrow("right")),
    ("arrowUp.gif", lambda: arrow("up")),
    ("dt_btn.gif", date_button),
    ("popup_close.png", popup_close),
    ("blank.gif", blank),
    ("Filter.gif", lambda: funnel(False)),
    ("FilterOff.gif", lambda: funnel(True)),
    ("Search.gif", search),
    ("sortArrowAsc.gif", lambda: sort_arrow("up")),
    ("sortArrowDesc.gif", lambda: sort_arrow("down")),
    ("SortAsc.gif", lambda: sort_mark(True)),
    ("SortDesc.gif", lambda: sort_mark(False)),
    ("invalid_input.gif", invalid_input),
    ("star_small.png", lambda: star(12)),
    ("star_large.png", lambda: star(24)),
]


def save(image, path):
    if path.endswith(".gif"):
        # One palette entry stands for the transparent pixels.
        rgba = image.convert("RGBA")
        alpha = rgba.getchannel("A")
        paletted = rgba.convert("RGB").convert("P", palette=Image.ADAPTIVE, colors=255)
        paletted.paste(255, mask=alpha.point(lambda a: 255 if a < 128 else 0))
        paletted.save(path, transparency=255)
    elif path.endswith(".bmp"):
        image.convert("RGB").save(path)
    else:
        image.save(path, optimize=True)


def check(folder):
    differing = []
    for name, draw in DRAWINGS:
        path = os.path.join(folder, name)
        drawn = draw().convert("RGBA")
        if name.endswith(".bmp"):
            drawn = drawn.convert("RGB").convert("RGBA")
        try:
            committed = Image.open(path).convert("RGBA")
        except OSError:
            differing.append(name)
            continue
        # Transparent pixels count as equal whatever colour they carry.
        def pixels(image):
            return [p if p[3] else (0, 0, 0, 0) for p in image.getdata()]
        if committed.size != drawn.size or pixels(committed) != pixels(drawn):
            differing.append(name)
    for name in differing:
        print("differs from its drawing: " + name)
    return 1 if differing else 0


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--check":
        sys.exit(check(sys.argv[2]))
    if len(sys.argv) != 2:
        sys.exit("usage: builtin_images.py [--check] FOLDER")
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, draw in DRAWINGS:
        save(draw(), os.path.join(folder, name))


if __name__ == "__main__":
    main()
