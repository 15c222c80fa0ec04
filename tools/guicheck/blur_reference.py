#!/usr/bin/env python3
"""Writes the blur fixture: an input image and its blurred reference (binary PPM).

An independent reading of the blur: float32 weights, double sums, edge pixels
repeated, rows first, then columns. Run from the repository root:
    tools/guicheck/blur_reference.py foundation/gui/tests/data 4
"""
import math
import struct
import sys


def f32(x):
    return struct.unpack('f', struct.pack('f', x))[0]


def kernel(radius):
    w = {j: f32(math.exp(-((j / radius) ** 2) / 2)) for j in range(-100, 101)}
    total = sum(w[j] for j in range(-100, 101))
    w = {j: f32(w[j] / total) for j in w}
    s, tail = 100, 0.0
    while tail < 1 / (2 * 255) and s > 1:
        tail += 2 * w[s]
        s -= 1
    kept = sum(w[j] for j in range(-s, s + 1))
    return s, {j: f32(w[j] / kept) for j in range(-s, s + 1)}


def channel(v):
    if v < 0:
        return 0
    if v >= 255:
        return 255
    return int(v)


def blur_line(line, s, w):
    n = len(line)
    out = []
    for i in range(n):
        px = []
        for c in range(3):
            acc = 0.0
            for j in range(-s, s + 1):
                k = min(max(i - j, 0), n - 1)
                acc += w[j] * line[k][c]
            px.append(channel(acc))
        out.append(tuple(px))
    return out


def source_image(width, height):
    img = [[(0, 0, 0)] * width for _ in range(height)]
    for y in range(height):
        for x in range(width):
            if 6 <= y <= 9 and 4 <= x <= 30:
                img[y][x] = (255, 255, 255)          # a bar of "text"
            elif 12 <= y <= 26 and 8 <= x <= 10:
                img[y][x] = (255, 255, 255)          # a stem
            elif 14 <= y <= 22 and 30 <= x <= 42:
                img[y][x] = (40, 180, 220)           # a coloured block
            elif x >= 44:
                img[y][x] = (x * 5 % 256, y * 8 % 256, 128)
    img[28][20] = (255, 255, 255)                    # one lone pixel
    return img


def write_ppm(path, img):
    height, width = len(img), len(img[0])
    with open(path, 'wb') as f:
        f.write(b'P6\n%d %d\n255\n' % (width, height))
        for row in img:
            for r, g, b in row:
                f.write(bytes((r, g, b)))


def main():
    folder = sys.argv[1]
    radius = float(sys.argv[2])
    img = source_image(48, 32)
    write_ppm(folder + '/blur_input.ppm', img)
    s, w = kernel(radius)
    img = [blur_line(row, s, w) for row in img]
    cols = [blur_line([img[y][x] for y in range(len(img))], s, w) for x in range(len(img[0]))]
    out = [[cols[x][y] for x in range(len(img[0]))] for y in range(len(img))]
    write_ppm(folder + '/blur_reference_r4.ppm', out)


if __name__ == '__main__':
    main()
