#!/usr/bin/env python3
"""Draws the device pictures of the built-in browser's "Device" menu: a
phone and a tablet each way up, the screen area of each where the window
places the page (left, top, width, height as the window's device table
has them), the same margin on the opposite sides. Writes the PNG files
beside this script; run it again after changing a size.

  make_device_pictures.py
"""
import math
import os
import struct
import zlib

# name, screen left, top, width, height, phone (else tablet)
DEVICES = [
    ("Device_iPhone_Portrait.png", 19, 83, 176, 228, True),
    ("Device_iPhone_Landscape.png", 71, 26, 261, 148, True),
    ("Device_iPad_Portrait.png", 72, 133, 504, 621, False),
    ("Device_iPad_Landscape.png", 79, 114, 676, 466, False),
]

BODY = (43, 43, 48)
RIM = (150, 150, 158)
SCREEN = (0, 0, 0)
DETAIL = (95, 95, 102)


def rounded_box_distance(x, y, left, top, right, bottom, radius):
    """Signed distance of a point to a rounded rectangle (negative inside)."""
    cx, cy = (left + right) / 2, (top + bottom) / 2
    hx, hy = (right - left) / 2 - radius, (bottom - top) / 2 - radius
    qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
    outside = math.hypot(max(qx, 0), max(qy, 0))
    return outside + min(max(qx, qy), 0) - radius


def coverage(distance):
    return min(1.0, max(0.0, 0.5 - distance))


def blend(under, colour, alpha):
    r, g, b, a = under
    out_a = alpha + a * (1 - alpha)
    if out_a == 0:
        return (0, 0, 0, 0)
    mix = [(colour[i] * alpha + under[i] * a * (1 - alpha)) / out_a for i in range(3)]
    return (mix[0], mix[1], mix[2], out_a)


def draw(name, left, top, width, height, phone):
    w, h = 2 * left + width, 2 * top + height
    portrait = h > w
    radius = min(w, h) * (0.16 if phone else 0.07)
    # The home button in the middle of the wider margin after the screen,
    # the speaker in the one before it (phones only).
    margin = top if portrait else left
    if portrait:
        home = (w / 2, top + height + margin / 2)
        speaker = (w / 2, margin / 2)
    else:
        home = (left + width + margin / 2, h / 2)
        speaker = (margin / 2, h / 2)
    home_radius = margin * 0.28
    rows = []
    for y in range(h):
        row = bytearray()
        for x in range(w):
            px, py = x + 0.5, y + 0.5
            pixel = (0, 0, 0, 0)
            outer = rounded_box_distance(px, py, 0, 0, w, h, radius)
            pixel = blend(pixel, RIM, coverage(outer))
            pixel = blend(pixel, BODY, coverage(rounded_box_distance(px, py, 2, 2, w - 2, h - 2, radius - 2)))
            pixel = blend(pixel, SCREEN, coverage(rounded_box_distance(
                px, py, left - 3, top - 3, left + width + 3, top + height + 3, 3)))
            ring = abs(math.hypot(px - home[0], py - home[1]) - home_radius) - 1.2
            pixel = blend(pixel, DETAIL, coverage(ring))
            if phone:
                long_side, short_side = margin * 0.9, 4
                sw, sh = (long_side, short_side) if portrait else (short_side, long_side)
                pixel = blend(pixel, DETAIL, coverage(rounded_box_distance(
                    px, py, speaker[0] - sw / 2, speaker[1] - sh / 2, speaker[0] + sw / 2, speaker[1] + sh / 2,
                    2)))
            row += bytes(int(round(c)) for c in pixel[:3]) + bytes([int(round(pixel[3] * 255))])
        rows.append(row)
    raw = b"".join(b"\x00" + bytes(row) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), name), "wb") as out:
        out.write(png)


def main():
    for device in DEVICES:
        draw(*device)


if __name__ == "__main__":
    main()
