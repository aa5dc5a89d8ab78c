"""Small pictures drawn from shapes, without an imaging library, for the
loopback fakes' sample data (the promotion panel's icons, the Facebook
people's pictures): the same bytes at every run, no file copied from
anywhere.

  draw(width, height, layers)   a transparent PNG of shapes painted in order
  circle, ring, rounded_rect, polyline, triangle, clipped, word
                                the shapes: each a test of one point
"""
import math

from png_writer import encode_png

SAMPLES = 4  # per side of a pixel: 16 points a pixel, for smooth edges

def draw(width, height, layers):
    """A transparent picture with `layers` painted in order, each (inside,
    colour): `inside(x, y)` tells whether a point is in the shape."""
    rows = []
    n = SAMPLES * SAMPLES
    for py in range(height):
        row = bytearray(b"\x00")
        for px in range(width):
            red = green = blue = cover = 0.0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x, y = px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES
                    colour = next((c for inside, c in reversed(layers) if inside(x, y)), None)
                    if colour:
                        red, green, blue, cover = red + colour[0], green + colour[1], blue + colour[2], cover + 1
            if cover:
                row += bytes((round(255 * red / cover), round(255 * green / cover), round(255 * blue / cover),
                              round(255 * cover / n)))
            else:
                row += b"\x00\x00\x00\x00"
        rows.append(bytes(row))
    return encode_png(width, height, rows, alpha=True)


# ---- shapes: each a test of one point

def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, rx, ry, thickness):
    def inside(x, y):
        outer = ((x - cx) / (rx + thickness / 2)) ** 2 + ((y - cy) / (ry + thickness / 2)) ** 2
        inner = ((x - cx) / max(rx - thickness / 2, 0.01)) ** 2 + ((y - cy) / max(ry - thickness / 2, 0.01)) ** 2
        return outer <= 1 <= inner
    return inside


def rounded_rect(left, top, right, bottom, r):
    def inside(x, y):
        dx = max(left + r - x, 0, x - (right - r))
        dy = max(top + r - y, 0, y - (bottom - r))
        return left <= x <= right and top <= y <= bottom and dx * dx + dy * dy <= r * r
    return inside


def polyline(points, thickness):
    """A stroke along `points`, with round joins and ends."""
    def near(x, y, a, b):
        (ax, ay), (bx, by) = a, b
        length = (bx - ax) ** 2 + (by - ay) ** 2
        t = 0 if length == 0 else max(0.0, min(1.0, ((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / length))
        return math.hypot(x - ax - t * (bx - ax), y - ay - t * (by - ay)) <= thickness / 2
    return lambda x, y: any(near(x, y, a, b) for a, b in zip(points, points[1:]))


def triangle(a, b, c):
    def side(p, q, x, y):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])

    def inside(x, y):
        s = (side(a, b, x, y), side(b, c, x, y), side(c, a, x, y))
        return all(v >= 0 for v in s) or all(v <= 0 for v in s)
    return inside


def clipped(shape, clip):
    return lambda x, y: clip(x, y) and shape(x, y)


# ---- capitals in a 5 x 7 dot font (those the pictures write)
GLYPHS = {
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "B": ["####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."],
    "C": [".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."],
    "D": ["####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."],
    "H": ["#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "M": ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"],
    "N": ["#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "P": ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "U": ["#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
}


def word(text, left, top, dot, gap):
    """The dots of `text`, each a square of side `dot`, letters `gap` apart."""
    dots = set()
    for index, letter in enumerate(text):
        for row, line in enumerate(GLYPHS[letter]):
            for column, mark in enumerate(line):
                if mark == "#":
                    dots.add((index * (5 * dot + gap) + column * dot, row * dot))
    return lambda x, y: (int((x - left) // dot) * dot, int((y - top) // dot) * dot) in dots \
        if x >= left and y >= top else False


def monogram(initials, colour, side=100):
    """A person's picture for who has no photograph: their initials, white,
    on a square of their colour."""
    dot = side * 6 // 100
    width = len(initials) * 5 * dot + (len(initials) - 1) * dot
    return draw(side, side, [(rounded_rect(0, 0, side, side, side // 8), colour),
                             (word(initials, (side - width) // 2, (side - 7 * dot) // 2, dot, dot), (1.0, 1.0, 1.0))])
