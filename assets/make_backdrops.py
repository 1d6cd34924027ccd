#!/usr/bin/python3
"""Draws the two backdrop pictures (168: the CC2 tools, 169: the later-games tool).

A subdued terrain texture: value noise in field and earth colours, faded towards the right and the
bottom into a plain tone so that captions on top stay readable. The CC2 tools' labels are light
grey, so their picture is dark, and tall enough to lie behind the largest of those windows. The
later-games tool's labels are light grey too: its picture is a dark green that fades into the
window's own background colour, RGB(26, 84, 29), and covers its opened height.
Deterministic: the same pictures on every run.
"""
import random
from PIL import Image

def value_noise(w, h, cell, rng):
    gw, gh = w // cell + 2, h // cell + 2
    grid = [[rng.random() for _ in range(gw)] for _ in range(gh)]
    out = [[0.0] * w for _ in range(h)]
    for y in range(h):
        gy, fy = divmod(y / cell, 1)
        gy = int(gy)
        sy = fy * fy * (3 - 2 * fy)
        for x in range(w):
            gx, fx = divmod(x / cell, 1)
            gx = int(gx)
            sx = fx * fx * (3 - 2 * fx)
            a = grid[gy][gx] + (grid[gy][gx + 1] - grid[gy][gx]) * sx
            b = grid[gy + 1][gx] + (grid[gy + 1][gx + 1] - grid[gy + 1][gx]) * sx
            out[y][x] = a + (b - a) * sy
    return out

def draw(path, seed, low, high, w=480, h=360, paper=(236, 236, 236)):
    rng = random.Random(seed)
    layers = [(value_noise(w, h, c, rng), wt) for c, wt in ((64, 0.55), (24, 0.3), (8, 0.15))]
    img = Image.new("RGB", (w, h))
    px = img.load()
    for y in range(h):
        for x in range(w):
            n = sum(l[y][x] * wt for l, wt in layers)
            fade = min(1.0, 0.35 + 0.65 * (1 - x / w) * (1 - 0.6 * y / h))
            col = [low[i] + (high[i] - low[i]) * n for i in range(3)]
            # blend towards the plain tone where the texture fades
            px[x, y] = tuple(int(c * fade + paper[i] * (1 - fade)) for i, c in enumerate(col))
    img.save(path, optimize=True)

if __name__ == "__main__":
    draw("pictures/168.png", 168, (34, 44, 30), (86, 94, 64), h=480, paper=(36, 42, 32))
    draw("pictures/169.png", 169, (18, 52, 22), (64, 104, 58), h=400, paper=(26, 84, 29))
