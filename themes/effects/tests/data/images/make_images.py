#!/usr/bin/env python3
# Writes the PNG fixtures of the image-file tests: one per transparency
# kind. Run from this folder; the tests decode the same files with PIL.
from PIL import Image

W, H = 7, 5


def colour(x, y):
    return ((x * 37) % 256, (y * 51) % 256, (x * y * 13 + 40) % 256)


# A palette of distinct colours whose index 3 is the one transparent colour;
# it is drawn at the corners, the last pixel among them.
palette = Image.new("P", (W, H))
colours = [colour(i % W, i // W) for i in range(W * H)]
flat = []
for c in colours:
    flat += list(c)
palette.putpalette(flat + [0] * (768 - len(flat)))
for y in range(H):
    for x in range(W):
        palette.putpixel((x, y), 3 if (x in (0, W - 1) and y in (0, H - 1)) else (y * W + x) % 20 + 5)
palette.save("palette_trns.png", transparency=3)
palette.save("palette_trns_interlaced.png", transparency=3, interlace=1)

# Colour with one transparent colour (a tRNS colour, no alpha channel).
rgb = Image.new("RGB", (W, H))
for y in range(H):
    for x in range(W):
        rgb.putpixel((x, y), (10, 20, 30) if (x + y) % 3 == 0 else colour(x, y))
rgb.save("rgb_trns.png", transparency=(10, 20, 30))

# Grey with alpha and colour with alpha.
la = Image.new("LA", (W, H))
rgba = Image.new("RGBA", (W, H))
for y in range(H):
    for x in range(W):
        la.putpixel((x, y), ((x * 40) % 256, (x * 30 + y * 20) % 256))
        rgba.putpixel((x, y), colour(x, y) + ((x * 31 + y * 17) % 256,))
la.save("gray_alpha.png")
rgba.save("rgba.png")

# The transparent colour also stands at index 24: its pixels are of that
# colour too, so they turn transparent as well.
shared = palette.copy()
flat[24 * 3:24 * 3 + 3] = flat[3 * 3:3 * 3 + 3]
shared.putpalette(flat + [0] * (768 - len(flat)))
shared.save("palette_trns_shared.png", transparency=3)

# Opaque palette without transparency.
palette.save("palette_opaque.png")
