#!/usr/bin/env python3
"""Draws the program's icons and writes them as PNG files beside this script.

The pictures are ours: simple shapes, anti-aliased by 4x4 supersampling,
written with the standard library only. Run it again after changing a
picture and commit the PNG files with the script.
"""
import math
import os
import struct
import zlib

SAMPLES = 4


class Canvas:
    def __init__(self, size, scale=1.0):
        """`scale` maps drawing coordinates to pixels, so that one drawing
        serves several image sizes."""
        self.size = size
        self.scale = scale
        self.px = [[(0.0, 0.0, 0.0, 0.0) for _ in range(size)] for _ in range(size)]

    def fill(self, inside, color):
        """Blends `color` (r, g, b[, a]) where inside(x, y) holds."""
        r, g, b = color[:3]
        a = color[3] if len(color) > 3 else 1.0
        step = 1.0 / SAMPLES
        for y in range(self.size):
            for x in range(self.size):
                hits = 0
                for sy in range(SAMPLES):
                    for sx in range(SAMPLES):
                        if inside((x + (sx + 0.5) * step) / self.scale, (y + (sy + 0.5) * step) / self.scale):
                            hits += 1
                if not hits:
                    continue
                cover = a * hits / (SAMPLES * SAMPLES)
                pr, pg, pb, pa = self.px[y][x]
                out_a = cover + pa * (1 - cover)
                if out_a <= 0:
                    continue
                mix = lambda c, p: (c * cover + p * pa * (1 - cover)) / out_a
                self.px[y][x] = (mix(r, pr), mix(g, pg), mix(b, pb), out_a)

    def circle(self, cx, cy, radius, color):
        self.fill(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius, color)

    def ring(self, cx, cy, outer, inner, color):
        self.fill(lambda x, y: inner * inner <= (x - cx) ** 2 + (y - cy) ** 2 <= outer * outer, color)

    def rect(self, x0, y0, x1, y1, color):
        self.fill(lambda x, y: x0 <= x <= x1 and y0 <= y <= y1, color)

    def polygon(self, points, color):
        def inside(x, y):
            result = False
            j = len(points) - 1
            for i in range(len(points)):
                xi, yi = points[i]
                xj, yj = points[j]
                if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    result = not result
                j = i
            return result
        self.fill(inside, color)

    def line(self, x0, y0, x1, y1, width, color):
        dx, dy = x1 - x0, y1 - y0
        length = math.hypot(dx, dy) or 1.0
        nx, ny = -dy / length * width / 2, dx / length * width / 2
        self.polygon([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)], color)

    def to_16_colours(self):
        """Snaps every pixel to the 16-colour system palette, fully opaque or
        fully transparent, as a 16-colour icon image holds it."""
        for row in self.px:
            for x, (r, g, b, a) in enumerate(row):
                if a < 0.5:
                    row[x] = (0.0, 0.0, 0.0, 0.0)
                    continue
                best = min(PALETTE_16, key=lambda p: (p[0] - r) ** 2 + (p[1] - g) ** 2 + (p[2] - b) ** 2)
                row[x] = (best[0], best[1], best[2], 1.0)
        return self

    def png(self):
        rows = b""
        for row in self.px:
            rows += b"\x00" + b"".join(
                bytes((round(r * 255), round(g * 255), round(b * 255), round(a * 255))) for r, g, b, a in row)
        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
        header = struct.pack(">IIBBBBB", self.size, self.size, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9))
                + chunk(b"IEND", b""))


def rgb(hex_text, alpha=1.0):
    return (int(hex_text[0:2], 16) / 255, int(hex_text[2:4], 16) / 255, int(hex_text[4:6], 16) / 255, alpha)


# The 16 colours of the system palette.
PALETTE_16 = [rgb(h)[:3] for h in (
    "000000", "800000", "008000", "808000", "000080", "800080", "008080", "c0c0c0",
    "808080", "ff0000", "00ff00", "ffff00", "0000ff", "ff00ff", "00ffff", "ffffff")]


def application_icon(size=48, reading="50e070", lead="f0a020"):
    # A handheld meter with a lit reading, its fibre lead curling away. Drawn
    # on a 48-pixel grid and scaled to `size`.
    c = Canvas(size, size / 48)
    c.line(30, 8, 40, 3, 3, rgb(lead))
    c.line(40, 3, 45, 10, 3, rgb(lead))
    c.polygon([(9, 6), (35, 6), (38, 9), (38, 44), (35, 47), (9, 47), (6, 44), (6, 9)], rgb("2d3e50"))
    c.polygon([(10, 9), (34, 9), (35, 10), (35, 43), (34, 44), (10, 44), (9, 43), (9, 10)], rgb("3f566e"))
    c.rect(12, 12, 32, 25, rgb("0c1a12"))
    c.rect(14, 16, 16, 22, rgb(reading))
    c.rect(18, 16, 20, 22, rgb(reading))
    c.rect(22, 20, 24, 22, rgb(reading))
    c.rect(26, 16, 30, 17.5, rgb(reading))
    for row in range(2):
        for col in range(3):
            x = 13 + col * 7
            y = 29 + row * 7
            c.rect(x, y, x + 4.5, y + 4.5, rgb("c8d2dc"))
    c.rect(19, 4, 25, 7, rgb(lead))
    return c


def reference_application_icon(size):
    # The reference edition's: the same meter in 16 colours, with a cyan
    # reading and a yellow lead, so that the two programs tell apart.
    return application_icon(size, reading="00ffff", lead="ffff00").to_16_colours()


def lamp(lit):
    c = Canvas(32)
    if lit:
        for k in range(8):
            angle = k * math.pi / 4
            c.line(16 + 11 * math.cos(angle), 13 + 11 * math.sin(angle),
                   16 + 15 * math.cos(angle), 13 + 15 * math.sin(angle), 2, rgb("ffb000"))
        c.circle(16, 13, 9, rgb("ff2020"))
        c.circle(13, 10, 3, rgb("ffb0b0"))
    else:
        c.circle(16, 13, 9, rgb("5a1818"))
        c.circle(13, 10, 2.5, rgb("8a5a5a"))
    c.rect(11, 21, 21, 24, rgb("909090"))
    c.rect(12, 25, 20, 28, rgb("606060"))
    return c


def link(joined):
    c = Canvas(32)
    # the meter, left
    c.rect(2, 8, 11, 26, rgb("2d3e50"))
    c.rect(4, 10, 9, 15, rgb("50e070"))
    c.rect(4, 18, 9, 24, rgb("c8d2dc"))
    # the computer, right
    c.rect(18, 6, 30, 18, rgb("404040"))
    c.rect(20, 8, 28, 16, rgb("70b0ff"))
    c.rect(22, 19, 26, 21, rgb("404040"))
    c.rect(18, 22, 30, 25, rgb("808080"))
    if joined:
        c.line(11, 20, 18, 20, 2, rgb("f0a020"))
    else:
        c.line(11, 20, 13.5, 20, 2, rgb("f0a020"))
        c.line(15.5, 20, 18, 20, 2, rgb("f0a020"))
        c.line(13, 16, 16, 24, 1.5, rgb("e02020"))
    return c


def arrow_down():
    c = Canvas(32)
    c.rect(11, 3, 21, 17, rgb("1e9e3a"))
    c.polygon([(3, 16), (29, 16), (16, 29)], rgb("1e9e3a"))
    c.rect(13, 5, 15, 16, rgb("7ee08e"))
    return c


def red_cross():
    c = Canvas(32)
    c.line(6, 6, 26, 26, 6, rgb("d81e1e"))
    c.line(26, 6, 6, 26, 6, rgb("d81e1e"))
    return c


def stop_sign():
    c = Canvas(32)
    points = [(16 + 14.5 * math.cos(math.pi / 8 + k * math.pi / 4), 16 + 14.5 * math.sin(math.pi / 8 + k * math.pi / 4))
              for k in range(8)]
    c.polygon(points, rgb("c81818"))
    c.line(10, 10, 22, 22, 4, rgb("ffffff"))
    c.line(22, 10, 10, 22, 4, rgb("ffffff"))
    return c


def floppy():
    c = Canvas(32)
    c.polygon([(3, 3), (26, 3), (29, 6), (29, 29), (3, 29)], rgb("23408c"))
    c.rect(8, 3, 23, 12, rgb("c8ccd4"))
    c.rect(18, 4.5, 21, 10.5, rgb("23408c"))
    c.rect(7, 17, 25, 29, rgb("f4f4f4"))
    c.rect(9, 20, 23, 21, rgb("a0a8b8"))
    c.rect(9, 23, 23, 24, rgb("a0a8b8"))
    return c


ICONS = {
    128: application_icon,
    130: lambda: lamp(True),
    131: lambda: lamp(False),
    132: lambda: link(True),
    133: lambda: link(False),
    135: arrow_down,
    136: red_cross,
    137: stop_sign,
    143: floppy,
    "drq_128_32": lambda: reference_application_icon(32),
    "drq_128_16": lambda: reference_application_icon(16),
}

if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    for number, draw in ICONS.items():
        with open(os.path.join(here, f"{number}.png"), "wb") as out:
            out.write(draw().png())
