#!/usr/bin/python3
"""Draws the two backdrop pictures (168: the CC2 tools, 169: the later-games tool).

A subdued terrain texture: value noise in field and earth colours, faded towards the right and the
bottom so that captions on top stay readable. Deterministic: the same pictures on every run.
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

def darken_footer(px, w, h, box, dark, soft=8):
    """Darkens the box (left, top, right, bottom) towards `dark`, with soft edges: the launcher's
    light grey copyright line stands there and must stay readable."""
    left, top, right, bottom = box
    for y in range(max(0, top - soft), min(h, bottom + soft)):
        for x in range(max(0, left - soft), min(w, right + soft)):
            dx = max(left - x, x - right + 1, 0)
            dy = max(top - y, y - bottom + 1, 0)
            edge = max(dx, dy)
            k = 0.85 * (1 - edge / soft) if edge < soft else 0.0
            if k <= 0:
                continue
            c = px[x, y]
            px[x, y] = tuple(int(c[i] * (1 - k) + dark[i] * k) for i in range(3))

def draw(path, seed, low, high, w=480, h=360, footer=None):
    rng = random.Random(seed)
    layers = [(value_noise(w, h, c, rng), wt) for c, wt in ((64, 0.55), (24, 0.3), (8, 0.15))]
    img = Image.new("RGB", (w, h))
    px = img.load()
    for y in range(h):
        for x in range(w):
            n = sum(l[y][x] * wt for l, wt in layers)
            fade = min(1.0, 0.35 + 0.65 * (1 - x / w) * (1 - 0.6 * y / h))
            col = [low[i] + (high[i] - low[i]) * n for i in range(3)]
            # blend towards a pale paper tone where the texture fades
            px[x, y] = tuple(int(c * fade + 236 * (1 - fade)) for c in col)
    if footer:
        darken_footer(px, w, h, footer, (52, 50, 38))
    img.save(path, optimize=True)

if __name__ == "__main__":
    # The launcher's copyright line lies at 10..210 x 217..237 of its content.
    draw("pictures/168.png", 168, (150, 160, 120), (205, 200, 160), footer=(0, 212, 228, 242))
    draw("pictures/169.png", 169, (160, 140, 110), (215, 200, 170))
