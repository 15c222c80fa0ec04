#!/usr/bin/env python3
"""Writes colorsys_grid.txt: Python's colorsys as the outside oracle of the
colour models' tests.

"rgb R G B H S V": a colour and its hue, saturation and value (0..1).
"hsv H S V R G B": a triple and its colour, each component times 255.
"""
import colorsys
import os

levels = [0, 1, 25, 26, 51, 77, 127, 128, 200, 229, 230, 254, 255]
lines = []
for r in levels:
    for g in levels:
        for b in levels[::3]:
            h, s, v = colorsys.rgb_to_hsv(r / 255, g / 255, b / 255)
            lines.append("rgb %d %d %d %.12f %.12f %.12f" % (r, g, b, h, s, v))
steps = [i / 12 for i in range(13)]
for h in steps:
    for s in steps[::2]:
        for v in steps[::2]:
            r, g, b = colorsys.hsv_to_rgb(h, s, v)
            lines.append("hsv %.12f %.12f %.12f %.6f %.6f %.6f" % (h, s, v, r * 255, g * 255, b * 255))
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "colorsys_grid.txt"), "w") as f:
    f.write("\n".join(lines) + "\n")
