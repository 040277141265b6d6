#!/usr/bin/env python3
"""Draws the program's small pictures that have no hand-made file: flat shapes, 4x4 supersampled.

Run from anywhere: python3 resources/graphics/make-icons.py. Files that already exist are left alone.
Only the standard library is used (zlib/struct PNG writer).
"""
import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ICONS = os.path.join(HERE, "icons")
SS = 4  # samples per pixel side


def hexc(s, a=255):
    s = s.lstrip("#")
    return (int(s[0:2], 16), int(s[2:4], 16), int(s[4:6], 16), a)


class Canvas:
    def __init__(self, w, h, bg=None):
        self.w, self.h = w, h
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(w * h)]
        if bg:
            self.rect(0, 0, w, h, bg)

    # Every shape is a test inside(x, y) in pixel units plus a bounding box.
    def fill(self, inside, box, colour):
        x0, y0, x1, y1 = box
        x0, y0 = max(0, int(math.floor(x0))), max(0, int(math.floor(y0)))
        x1, y1 = min(self.w, int(math.ceil(x1))), min(self.h, int(math.ceil(y1)))
        r, g, b, a = colour
        a = a / 255.0
        offs = [(i + 0.5) / SS for i in range(SS)]
        for y in range(y0, y1):
            for x in range(x0, x1):
                n = 0
                for oy in offs:
                    for ox in offs:
                        if inside(x + ox, y + oy):
                            n += 1
                if not n:
                    continue
                cov = a * n / (SS * SS)
                p = self.px[y * self.w + x]
                oa = p[3]
                na = cov + oa * (1 - cov)
                for i, c in enumerate((r, g, b)):
                    p[i] = (c * cov + p[i] * oa * (1 - cov)) / na if na else 0
                p[3] = na

    def rect(self, x0, y0, x1, y1, c, radius=0):
        def inside(x, y):
            if not (x0 <= x <= x1 and y0 <= y <= y1):
                return False
            if radius <= 0:
                return True
            cx = min(max(x, x0 + radius), x1 - radius)
            cy = min(max(y, y0 + radius), y1 - radius)
            return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius

        self.fill(inside, (x0, y0, x1, y1), c)

    def circle(self, cx, cy, r, c):
        self.fill(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, (cx - r, cy - r, cx + r, cy + r), c)

    def ring(self, cx, cy, r, width, c, start=None, end=None):
        ri = r - width

        def inside(x, y):
            d = (x - cx) ** 2 + (y - cy) ** 2
            if not (ri * ri <= d <= r * r):
                return False
            if start is None:
                return True
            ang = math.degrees(math.atan2(y - cy, x - cx)) % 360
            return (ang - start) % 360 <= (end - start) % 360

        self.fill(inside, (cx - r, cy - r, cx + r, cy + r), c)

    def poly(self, pts, c):
        def inside(x, y):
            res = False
            j = len(pts) - 1
            for i in range(len(pts)):
                xi, yi = pts[i]
                xj, yj = pts[j]
                if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    res = not res
                j = i
            return res

        xs, ys = [p[0] for p in pts], [p[1] for p in pts]
        self.fill(inside, (min(xs), min(ys), max(xs), max(ys)), c)

    def line(self, pts, width, c):
        """A polyline of round-capped strokes."""
        hw = width / 2.0
        segs = list(zip(pts, pts[1:])) or [(pts[0], pts[0])]

        def inside(x, y):
            for (ax, ay), (bx, by) in segs:
                dx, dy = bx - ax, by - ay
                ll = dx * dx + dy * dy
                t = 0 if ll == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / ll))
                if (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= hw * hw:
                    return True
            return False

        xs, ys = [p[0] for p in pts], [p[1] for p in pts]
        self.fill(inside, (min(xs) - hw, min(ys) - hw, max(xs) + hw, max(ys) + hw), c)

    def paste(self, other, ox, oy):
        """Lays another canvas over this one, its top-left corner at (ox, oy)."""
        for y in range(other.h):
            for x in range(other.w):
                p = other.px[y * other.w + x]
                if p[3] <= 0:
                    continue
                q = self.px[(y + oy) * self.w + x + ox]
                na = p[3] + q[3] * (1 - p[3])
                self.px[(y + oy) * self.w + x + ox] = [
                    (p[k] * p[3] + q[k] * q[3] * (1 - p[3])) / na for k in range(3)] + [na]

    def save(self, path):
        if os.path.exists(path):
            return False
        raw = bytearray()
        for y in range(self.h):
            raw.append(0)
            for x in range(self.w):
                p = self.px[y * self.w + x]
                raw += bytes([int(round(min(255, max(0, v)))) for v in p[:3]] + [int(round(p[3] * 255))])

        def chunk(t, d):
            return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)

        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)))
            f.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
            f.write(chunk(b"IEND", b""))
        return True


# Colours of the existing set.
BLUE = hexc("2a6fd6")
YELLOW = hexc("f2c21b")
AMBER = hexc("9c6e01")
RED = hexc("d9302c")
GREEN = hexc("2e9e3e")
TEAL = hexc("277a7b")
MAGENTA = hexc("c147c2")
GREY = hexc("8c8c8c")
DARK = hexc("333333")
WHITE = hexc("ffffff")
BLACK = hexc("202020")


# ---- glyph marks inside a disc or triangle, sized by s ----
def mark_i(c, cx, cy, s, col):
    c.circle(cx, cy - 0.26 * s, 0.075 * s, col)
    c.rect(cx - 0.065 * s, cy - 0.12 * s, cx + 0.065 * s, cy + 0.3 * s, col, 0.03 * s)


def mark_excl(c, cx, top, bottom, w, col):
    c.line([(cx, top), (cx, bottom - 0.28 * (bottom - top))], w, col)
    c.circle(cx, bottom - 0.05 * (bottom - top), w * 0.6, col)


def mark_check(c, s, ox, oy, w, col):
    c.line([(ox + 0.25 * s, oy + 0.52 * s), (ox + 0.43 * s, oy + 0.7 * s), (ox + 0.76 * s, oy + 0.32 * s)], w, col)


def mark_x(c, s, ox, oy, k, w, col):
    c.line([(ox + k * s, oy + k * s), (ox + (1 - k) * s, oy + (1 - k) * s)], w, col)
    c.line([(ox + (1 - k) * s, oy + k * s), (ox + k * s, oy + (1 - k) * s)], w, col)


def disc_icon(s, colour, mark):
    c = Canvas(s, s)
    m = max(0.5, s / 32.0)
    c.circle(s / 2, s / 2, s / 2 - m, colour)
    mark(c, s)
    return c


def warning_icon(s, mark_colour=BLACK):
    c = Canvas(s, s)
    m = max(0.5, s / 24.0)
    top, bottom = m + s * 0.04, s - m - s * 0.04
    c.line([(s / 2, top + s * 0.06), (m + s * 0.06, bottom - s * 0.03), (s - m - s * 0.06, bottom - s * 0.03),
            (s / 2, top + s * 0.06)], s * 0.12, AMBER)
    c.poly([(s / 2, top + s * 0.06), (m + s * 0.06, bottom - s * 0.03), (s - m - s * 0.06, bottom - s * 0.03)],
           AMBER)
    inner = s * 0.07
    c.poly([(s / 2, top + s * 0.06 + inner * 1.8), (m + s * 0.06 + inner * 1.6, bottom - s * 0.03 - inner * 0.8),
            (s - m - s * 0.06 - inner * 1.6, bottom - s * 0.03 - inner * 0.8)], YELLOW)
    mark_excl(c, s / 2, s * 0.36, s * 0.8, max(1.4, s * 0.1), mark_colour)
    return c


def info_icon(s, colour=BLUE):
    return disc_icon(s, colour, lambda c, s: mark_i(c, s / 2, s / 2, s, WHITE))


def error_icon(s):
    return disc_icon(s, RED, lambda c, s: mark_x(c, s, 0, 0, 0.32, max(1.6, s * 0.13), WHITE))


def ok_icon(s):
    return disc_icon(s, GREEN, lambda c, s: mark_check(c, s, 0, 0, max(1.6, s * 0.13), WHITE))


def stop_icon(s):
    c = Canvas(s, s)
    m = max(0.5, s / 32.0)
    k = (s / 2 - m) * math.tan(math.pi / 8)
    r = s / 2 - m
    pts = [(s / 2 + r * math.cos(math.pi / 8 + i * math.pi / 4), s / 2 + r * math.sin(math.pi / 8 + i * math.pi / 4))
           for i in range(8)]
    c.poly(pts, RED)
    c.rect(s * 0.24, s * 0.43, s * 0.76, s * 0.57, WHITE, s * 0.03)
    return c


def arrow_icon(s, colour, direction, disc=True):
    """An arrow pointing 'up', 'down', 'left' or 'right'."""
    c = Canvas(s, s)
    if disc:
        c.circle(s / 2, s / 2, s / 2 - max(0.5, s / 32), colour)
        col, k = WHITE, 0.62
    else:
        col, k = colour, 1.0
    pts = [(0.5, 0.14), (0.86, 0.52), (0.64, 0.52), (0.64, 0.86), (0.36, 0.86), (0.36, 0.52), (0.14, 0.52)]
    rot = {"up": lambda x, y: (x, y), "down": lambda x, y: (x, 1 - y), "left": lambda x, y: (y, x),
           "right": lambda x, y: (1 - y, x)}[direction]
    out = []
    for x, y in pts:
        x, y = 0.5 + (x - 0.5) * k, 0.5 + (y - 0.5) * k
        x, y = rot(x, y)
        out.append((x * s, y * s))
    c.poly(out, col)
    return c


def question_icon(s):
    def mark(c, s):
        w = s * 0.12
        c.ring(s / 2, s * 0.38, s * 0.2, w, WHITE, 180, 90)
        c.line([(s / 2 + 0.0, s * 0.58), (s / 2, s * 0.62)], w, WHITE)
        c.line([(s * 0.62, s * 0.47), (s / 2, s * 0.56)], w, WHITE)
        c.circle(s / 2, s * 0.76, w * 0.62, WHITE)

    return disc_icon(s, BLUE, mark)


# ---- small tool glyphs (16 px) ----
def plus16():
    c = Canvas(16, 16)
    c.circle(8, 8, 7.3, GREEN)
    c.line([(4.5, 8), (11.5, 8)], 2.2, WHITE)
    c.line([(8, 4.5), (8, 11.5)], 2.2, WHITE)
    return c


def remove16():
    c = Canvas(16, 16)
    c.circle(8, 8, 7.3, RED)
    mark_x(c, 16, 0, 0, 0.32, 2.2, WHITE)
    return c


def copy16():
    c = Canvas(16, 16)
    for ox, oy in ((1.5, 1.5), (5.5, 4.5)):
        c.rect(ox, oy, ox + 9, oy + 10.5, DARK, 1.2)
        c.rect(ox + 1.1, oy + 1.1, ox + 7.9, oy + 9.4, WHITE, 0.6)
    for y in (8, 10, 12):
        c.line([(7.7, y), (12.3, y)], 1.0, GREY)
    return c


def edit16():
    c = Canvas(16, 16)
    c.line([(3.6, 12.4), (12.2, 3.8)], 3.6, hexc("e0a020"))
    c.line([(11.2, 4.8), (12.6, 3.4)], 3.6, hexc("d06a6a"))
    c.poly([(1.6, 14.4), (2.3, 10.9), (5.1, 13.7)], hexc("e8d4a8"))
    c.poly([(1.6, 14.4), (1.95, 12.7), (3.3, 14.05)], DARK)
    return c


def colorize16():
    c = Canvas(16, 16)
    c.circle(8, 8, 7.2, DARK)
    for i, col in enumerate((RED, YELLOW, GREEN, BLUE, MAGENTA, hexc("f07a1e"))):
        a0 = i * 60 - 90
        c.ring(8, 8, 6.2, 6.2, col, a0, a0 + 60)
    c.circle(8, 8, 2.2, WHITE)
    return c


def right16(colour=hexc("006699")):
    c = Canvas(16, 16)
    c.poly([(5, 3), (12, 8), (5, 13)], colour)
    return c


def littlepoint16():
    c = Canvas(16, 16)
    c.circle(8, 8, 2.6, DARK)
    return c


def skipped16():
    c = Canvas(16, 16)
    c.poly([(2.5, 4), (8, 8), (2.5, 12)], GREY)
    c.poly([(8, 4), (13.5, 8), (8, 12)], GREY)
    return c


def clock16(colour=hexc("323232")):
    c = Canvas(16, 16)
    c.circle(8, 8, 7.2, colour)
    c.circle(8, 8, 5.9, WHITE)
    c.line([(8, 8), (8, 4.2)], 1.4, colour)
    c.line([(8, 8), (10.8, 9.6)], 1.4, colour)
    return c


def progress16(percent):
    c = Canvas(16, 16)
    c.ring(8, 8, 7.2, 2.6, hexc("d6d6d6"))
    if percent >= 100:
        c.ring(8, 8, 7.2, 2.6, hexc("006699"))
    elif percent > 0:
        c.ring(8, 8, 7.2, 2.6, hexc("006699"), -90, -90 + 3.6 * percent)
    return c


def serial16():
    c = Canvas(16, 16)
    c.poly([(1, 4), (15, 4), (13, 12), (3, 12)], DARK)
    c.poly([(2.4, 5.2), (13.6, 5.2), (12.1, 10.8), (3.9, 10.8)], hexc("bfc7d1"))
    for x in (4.5, 6.5, 8.5, 10.5):
        c.circle(x + 0.5, 7, 0.75, DARK)
    for x in (5.5, 7.5, 9.5):
        c.circle(x + 0.5, 9.1, 0.75, DARK)
    return c


def network16():
    c = Canvas(16, 16)
    c.circle(8, 8, 7.2, BLUE)
    c.ring(8, 8, 7.2, 1.1, hexc("1c4f9c"))
    c.line([(1.3, 8), (14.7, 8)], 1.0, WHITE)
    c.line([(8, 1.3), (8, 14.7)], 1.0, WHITE)
    c.ring(8, 8, 4.0, 1.0, WHITE, -90, 90)
    c.ring(8, 8, 4.0, 1.0, WHITE, 90, 270)
    c.line([(2.4, 4.6), (13.6, 4.6)], 0.9, WHITE)
    c.line([(2.4, 11.4), (13.6, 11.4)], 0.9, WHITE)
    return c


def logo(s, bg=True):
    """The program's mark: a gauge-like ring with a needle, on a dark rounded tile."""
    c = Canvas(s, s)
    if bg:
        c.rect(0.5, 0.5, s - 0.5, s - 0.5, hexc("1d3557"), s * 0.2)
    cx = cy = s / 2
    r = s * 0.36
    c.ring(cx, cy, r, s * 0.11, hexc("e9eef5"), 135, 405 - 0.01)
    c.ring(cx, cy, r, s * 0.11, hexc("e63946"), 0, 45)
    c.line([(cx, cy), (cx + r * 0.8 * math.cos(math.radians(-40)), cy + r * 0.8 * math.sin(math.radians(-40)))],
           s * 0.09, hexc("f2c21b"))
    c.circle(cx, cy, s * 0.08, hexc("e9eef5"))
    return c


def satellite32():
    c = Canvas(32, 32)
    for p in ([(3, 12), (11, 4), (15, 8), (7, 16)], [(17, 24), (25, 16), (29, 20), (21, 28)]):
        c.poly(p, BLUE)
    c.line([(9, 10), (23, 22)], 1.2, DARK)
    c.poly([(12, 16), (16, 12), (20, 16), (16, 20)], hexc("b0b8c0"))
    c.line([(12, 16), (16, 12), (20, 16), (16, 20), (12, 16)], 1.2, DARK)
    c.ring(22, 10, 5, 1.6, GREEN, 250, 20)
    c.ring(22, 10, 9, 1.6, GREEN, 250, 20)
    return c


def wifi32():
    c = Canvas(32, 32)
    cx, cy = 16, 26
    for r in (22, 15, 8):
        c.ring(cx, cy, r, 3.6, BLUE, 225, 315)
    c.circle(cx, cy - 1, 3, BLUE)
    return c


def rects16(dx, dy):
    """Duplicate-to: the grey source square and a blue copy beside it in the given direction."""
    c = Canvas(16, 16)
    cell = 6
    sx = 5 - dx * 4 + 0.0
    sy = 5 - dy * 4 + 0.0
    c.rect(sx, sy, sx + cell, sy + cell, GREY, 0.8)
    c.rect(sx + dx * 7 + 0.0, sy + dy * 7 + 0.0, sx + dx * 7 + cell, sy + dy * 7 + cell, BLUE, 0.8)
    c.rect(sx + 1.0, sy + 1.0, sx + cell - 1.0, sy + cell - 1.0, hexc("d8d8d8"), 0.4)
    return c


def bgpos24(method):
    """A background's resize method: a white page with a grey rim and the picture (blue) placed on it."""
    c = Canvas(24, 18)
    c.rect(0, 0, 24, 18, hexc("808080"))
    c.rect(1, 1, 23, 17, hexc("ffffff"))
    pic = hexc("2868c8")
    if method == "suit":
        c.rect(6, 1, 18, 17, pic)
    elif method == "fill":
        c.rect(1, 1, 23, 17, pic)
    elif method == "mosaic":
        for x in (1, 9, 17):
            for y in (1, 7, 13):
                c.rect(x, y, min(x + 6, 23), min(y + 5, 17), pic)
    elif method == "stretch":
        c.rect(1, 1, 23, 17, pic)
        c.line([(4, 9), (20, 9)], 1.2, hexc("ffffff"))
        c.poly([(2.5, 9), (6, 6.5), (6, 11.5)], hexc("ffffff"))
        c.poly([(21.5, 9), (18, 6.5), (18, 11.5)], hexc("ffffff"))
    else:
        c.rect(1, 1, 11, 9, pic)
    return c


def red_arrow_down16():
    return arrow_icon(16, RED, "down", disc=False)


# ---- log graph toolbar ----
def magnifier16(mark):
    """The zoom buttons: a lens with a mark inside ('in', 'out', 'one' or 'sel')."""
    c = Canvas(16, 16)
    c.circle(6.5, 6.5, 5.2, (255, 255, 255, 230))
    c.ring(6.5, 6.5, 5.2, 1.6, hexc("303030"))
    c.line([(10.4, 10.4), (14.6, 14.6)], 2.6, hexc("303030"))
    if mark in ("in", "out"):
        c.line([(4, 6.5), (9, 6.5)], 1.5, BLUE)
    if mark == "in":
        c.line([(6.5, 4), (6.5, 9)], 1.5, BLUE)
    if mark == "one":
        c.line([(5.4, 4.8), (6.8, 3.8), (6.8, 9.2)], 1.3, BLUE)
    if mark == "sel":
        for x0, y0, x1, y1 in ((3.6, 3.6, 9.4, 3.6), (3.6, 9.4, 9.4, 9.4), (3.6, 3.6, 3.6, 9.4), (9.4, 3.6, 9.4, 9.4)):
            c.line([(x0, y0), (x1, y1)], 1.0, BLUE)
    return c


def drawingpin16():
    c = Canvas(16, 16)
    c.line([(8, 9), (8, 15)], 1.2, hexc("606060"))
    c.poly([(4, 9), (12, 9), (10.5, 6.5), (10.5, 3), (5.5, 3), (5.5, 6.5)], RED)
    c.rect(4.5, 1.2, 11.5, 3.2, RED, 0.8)
    return c


def gear16():
    c = Canvas(16, 16)
    col = hexc("505050")
    for k in range(8):
        a = k * math.pi / 4
        c.line([(8 + 4.6 * math.cos(a), 8 + 4.6 * math.sin(a)), (8 + 7.2 * math.cos(a), 8 + 7.2 * math.sin(a))], 2.4, col)
    c.circle(8, 8, 5.2, col)
    c.circle(8, 8, 2.2, (255, 255, 255, 255))
    return c


def graphedit16():
    c = Canvas(16, 16)
    c.rect(1, 2, 13, 13, (255, 255, 255, 255), 0.6)
    c.line([(1, 2), (1, 13), (13, 13)], 1.0, hexc("404040"))
    c.line([(2.5, 11), (5.5, 7), (8, 9), (11.5, 4)], 1.3, BLUE)
    c.line([(9.5, 14.6), (15, 9.1)], 2.2, hexc("d08020"))
    return c


def themeedit16():
    c = Canvas(16, 16)
    c.circle(8, 8, 6.8, hexc("d8b888"))
    c.circle(11, 11, 1.8, (255, 255, 255, 255))
    for (x, y), col in (((5, 5), RED), ((8.5, 4), GREEN), ((4.5, 9), BLUE), ((11.5, 6.5), hexc("e0c000"))):
        c.circle(x, y, 1.5, col)
    return c


def on16():
    """The live analyzer's control page: a green disc with a white power mark."""
    c = Canvas(16, 16)
    c.circle(8, 8, 7.4, GREEN)
    c.ring(8, 8.6, 4.0, 1.6, (255, 255, 255, 255), 300, 240)
    c.line([(8, 2.6), (8, 8.2)], 1.6, (255, 255, 255, 255))
    return c


def stat16():
    """The live analyzer's statistics page: three bars on a base line."""
    c = Canvas(16, 16)
    for x0, top, col in ((2, 8, BLUE), (6.5, 3, GREEN), (11, 6, RED)):
        c.rect(x0, top, x0 + 3.2, 14, col)
    c.line([(1, 14.5), (15, 14.5)], 1.0, hexc("404040"))
    return c


# ---- icon sets of the error-report buttons ----
def set_icon(name, colour):
    c = Canvas(16, 16)
    w = 1.8
    if name == "refresh":
        c.ring(8, 8, 6.2, w, colour, 300, 240)
        c.poly([(10.5, 0.8), (14.6, 3.4), (10.4, 6.4)], colour)
    elif name == "folder":
        c.poly([(1, 3), (6, 3), (7.5, 5), (15, 5), (15, 13.5), (1, 13.5)], colour)
        c.rect(2.2, 6.6, 13.8, 12.3, (255, 255, 255, 90), 0.5)
    elif name == "x":
        mark_x(c, 16, 0, 0, 0.22, 2.4, colour)
    elif name == "search":
        c.ring(6.5, 6.5, 4.4, w, colour)
        c.line([(9.8, 9.8), (14.2, 14.2)], 2.4, colour)
    elif name in ("left", "right"):
        # An arrow for the browser's back and forward buttons.
        arrow = [(1.5, 8), (7.5, 2), (7.5, 5.5), (14.5, 5.5), (14.5, 10.5), (7.5, 10.5), (7.5, 14)]
        c.poly(arrow if name == "left" else [(16 - x, y) for x, y in arrow], colour)
    elif name == "home":
        c.poly([(8, 1.2), (15.2, 8), (12.8, 8), (12.8, 14.6), (3.2, 14.6), (3.2, 8), (0.8, 8)], colour)
        c.rect(6.6, 9.6, 9.4, 14.6, (255, 255, 255, 140), 0.3)
    elif name == "recycle-empty":
        c.rect(3, 3, 13, 4.6, colour, 0.6)
        c.rect(6, 1.4, 10, 3.2, colour, 0.6)
        c.poly([(3.8, 5.6), (12.2, 5.6), (11.3, 14.6), (4.7, 14.6)], colour)
        for x in (6.3, 8, 9.7):
            c.line([(x, 7.3), (x, 12.8)], 0.9, (255, 255, 255, 200))
    return c


def page16():
    """A white page with a folded corner and text lines."""
    c = Canvas(16, 16)
    c.poly([(2.5, 0.5), (10, 0.5), (13.5, 4), (13.5, 15.5), (2.5, 15.5)], hexc("606060"))
    c.poly([(3.5, 1.5), (9.5, 1.5), (12.5, 4.5), (12.5, 14.5), (3.5, 14.5)], hexc("ffffff"))
    c.poly([(9.5, 1.5), (12.5, 4.5), (9.5, 4.5)], hexc("c8c8c8"))
    for y in (7, 9.5, 12):
        c.line([(5, y), (11, y)], 1.0, hexc("1d6fb8"))
    return c


def raised(name):
    """The pressed look: the black glyph with a white one a pixel up-left, as if raised."""
    base = set_icon(name, hexc("ffffff"))
    under = set_icon(name, hexc("404040"))
    c = Canvas(17, 17)
    c.paste(under, 1, 1)
    c.paste(base, 0, 0)
    out = Canvas(16, 16)
    out.px = [c.px[y * 17 + x] for y in range(16) for x in range(16)]
    return out


# ---- wide pictures: a small stroke font for their titles ----
FONT = {
    "L": [[(0, 0), (0, 6), (4, 6)]],
    "F": [[(4, 0), (0, 0), (0, 6)], [(0, 3), (3, 3)]],
    "M": [[(0, 6), (0, 0), (2, 3), (4, 0), (4, 6)]],
    "A": [[(0, 6), (0, 2), (2, 0), (4, 2), (4, 6)], [(0, 3.5), (4, 3.5)]],
    "C": [[(4, 0.6), (3.4, 0), (0.8, 0), (0, 1), (0, 5), (0.8, 6), (3.4, 6), (4, 5.4)]],
    "D": [[(0, 0), (0, 6), (2.8, 6), (4, 4.8), (4, 1.2), (2.8, 0), (0, 0)]],
    "E": [[(4, 0), (0, 0), (0, 6), (4, 6)], [(0, 3), (3, 3)]],
    "G": [[(4, 0.6), (3.4, 0), (0.8, 0), (0, 1), (0, 5), (0.8, 6), (3.4, 6), (4, 5), (4, 3.4), (2.4, 3.4)]],
    "H": [[(0, 0), (0, 6)], [(4, 0), (4, 6)], [(0, 3), (4, 3)]],
    "I": [[(2, 0), (2, 6)]],
    "K": [[(0, 0), (0, 6)], [(4, 0), (0.4, 3.4)], [(1.4, 2.6), (4, 6)]],
    "N": [[(0, 6), (0, 0), (4, 6), (4, 0)]],
    "O": [[(0.8, 0), (3.2, 0), (4, 1), (4, 5), (3.2, 6), (0.8, 6), (0, 5), (0, 1), (0.8, 0)]],
    "P": [[(0, 6), (0, 0), (3.2, 0), (4, 0.8), (4, 2.4), (3.2, 3.2), (0, 3.2)]],
    "Q": [[(0.8, 0), (3.2, 0), (4, 1), (4, 5), (3.2, 6), (0.8, 6), (0, 5), (0, 1), (0.8, 0)], [(2.6, 4.4), (4.2, 6.4)]],
    "R": [[(0, 6), (0, 0), (3.2, 0), (4, 0.8), (4, 2.4), (3.2, 3.2), (0, 3.2)], [(1.8, 3.2), (4, 6)]],
    "S": [[(4, 0.8), (3.2, 0), (0.8, 0), (0, 0.8), (0, 2.2), (0.8, 3), (3.2, 3), (4, 3.8), (4, 5.2), (3.2, 6),
           (0.8, 6), (0, 5.2)]],
    "T": [[(0, 0), (4, 0)], [(2, 0), (2, 6)]],
    "U": [[(0, 0), (0, 5), (0.8, 6), (3.2, 6), (4, 5), (4, 0)]],
}


def text(c, x, y, height, s, colour, weight=0.16):
    k = height / 6.0
    for ch in s:
        if ch == " ":
            x += 3.5 * k
            continue
        narrow = 1.6 * k if ch == "I" else 0.0
        for stroke in FONT[ch]:
            c.line([(x - narrow + px * k, y + py * k) for px, py in stroke], height * weight, colour)
        x += 6.2 * k - 2 * narrow
    return x


def text_width(height, s):
    k = height / 6.0
    return sum(3.5 * k if ch == " " else 3.0 * k if ch == "I" else 6.2 * k for ch in s) - 2.2 * k


def head(w, h, title, colour, mark):
    """The error-report dialog's head: mark on the left, title on the right; the panel's colour shows."""
    c = Canvas(w, h)
    s = h - 8
    c.paste(mark(s), 6, 4)
    text(c, s + 20, h / 2 - h * 0.17, h * 0.34, title, colour)
    return c


def quorlogo(h):
    """The start-up screen's logo, drawn on its dark background."""
    w = int(h + 8 + text_width(h * 0.4, "QUORDESK") + 12)
    c = Canvas(w, h)
    c.paste(logo(h - 8), 4, 4)
    text(c, h + 8, h * 0.3, h * 0.4, "QUORDESK", hexc("e9eef5"), 0.15)
    return c


def banner(w, h):
    """The side picture of the firmware wizards."""
    c = Canvas(w, h)
    c.fill(lambda x, y: True, (0, 0, w, h), hexc("1d3557"))
    c.poly([(0, h * 0.62), (w, h * 0.45), (w, h), (0, h)], hexc("24466e"))
    c.poly([(0, h * 0.78), (w, h * 0.66), (w, h), (0, h)], hexc("2b5685"))
    s = int(w * 0.6)
    oy = int(h * 0.12)
    c.paste(logo(s, bg=False), (w - s) // 2, oy)
    tw = text_width(11, "QUORDESK")
    text(c, (w - tw) / 2, oy + s + 10, 11, "QUORDESK", hexc("e9eef5"), 0.17)
    return c


def doc_icon(s, colour, label):
    """A page with a folded corner and a short word: the log and configuration files of the start page."""
    c = Canvas(s, s)
    fold = s * 0.3
    c.poly([(s * 0.15, 0), (s * 0.85 - fold, 0), (s * 0.85, fold), (s * 0.85, s), (s * 0.15, s)], hexc("f5f5f5"))
    c.poly([(s * 0.85 - fold, 0), (s * 0.85, fold), (s * 0.85 - fold, fold)], hexc("b8b8b8"))
    c.rect(s * 0.05, s * 0.45, s * 0.95, s * 0.85, colour, radius=s * 0.08)
    h = s * 0.3
    tw = text_width(h, label)
    text(c, (s - tw) / 2, s * 0.5, h, label, hexc("ffffff"), 0.2)
    return c


def tile_icon(s, colour, label):
    """A rounded tile with a word: the section marks and the communication buttons of the start page."""
    c = Canvas(s, s)
    c.rect(s * 0.06, s * 0.06, s * 0.94, s * 0.94, colour, radius=s * 0.18)
    h = s * (0.34 if len(label) <= 3 else 0.24)
    tw = text_width(h, label)
    text(c, (s - tw) / 2, (s - h) / 2, h, label, hexc("ffffff"), 0.2)
    return c


def wide_banner(w, h, caption):
    """The black banner of the start-up window and of the welcome page; the top-left corner stays free
    for the version line."""
    c = Canvas(w, h)
    c.fill(lambda x, y: True, (0, 0, w, h), hexc("000000"))
    c.poly([(0, h * 0.8), (w, h * 0.55), (w, h), (0, h)], hexc("1d3557"))
    s = int(h * 0.6)
    oy = (h - s) // 2
    c.paste(logo(s, bg=False), int(w * 0.1), oy)
    tw = text_width(24, "QUORDESK")
    text(c, int(w * 0.1) + s + 24, h / 2 - 16, 24, "QUORDESK", hexc("e9eef5"), 0.17)
    if caption:
        text(c, int(w * 0.1) + s + 26, h / 2 + 18, 9, caption, hexc("9fb3c8"), 0.17)
    return c


def main():
    made = []

    def put(canvas, *parts):
        path = os.path.join(ICONS, *parts) if not parts[0].startswith("/") else parts[0]
        if canvas.save(path):
            made.append(os.path.relpath(path, HERE))

    # User-log marks of every kind in every size the log window names.
    kinds = {"info": info_icon, "warning": warning_icon, "error": error_icon, "stop": stop_icon, "ok": ok_icon,
             "up": lambda s: arrow_icon(s, TEAL, "up"), "down": lambda s: arrow_icon(s, MAGENTA, "down")}
    for size, px in (("s", 12), ("m", 16), ("l", 32), ("xl", 48), ("xxl", 64)):
        for kind, draw in kinds.items():
            put(draw(px), "ul-%s-%s.png" % (kind, size))

    # Message boxes and error windows.
    put(info_icon(48), "info48.png")
    put(warning_icon(48), "warning48.png")
    put(error_icon(48), "error48.png")
    put(question_icon(48), "question48.png")
    put(error_icon(32), "error32.png")

    # Descriptor editors' buttons.
    put(plus16(), "add-16.png")
    put(remove16(), "remove-16.png")
    put(copy16(), "copy-16.png")
    put(edit16(), "edit-16.png")
    put(colorize16(), "colorize16c.png")

    # State-wizard row marks and progress frames.
    put(littlepoint16(), "littlepoint16.png")
    put(right16(), "right16.png")
    put(ok_icon(16), "check16.png")
    put(warning_icon(16), "warning16.png")
    put(skipped16(), "skipped16.png")
    put(error_icon(16), "red_x16.png")
    put(clock16(), "clock16b.png")
    for p in range(0, 101, 10):
        put(progress16(p), "pb16-%i.png" % p)

    # Device settings, outputs, log search.
    put(serial16(), "serial-16.png")
    put(network16(), "network-16-b.png")
    put(arrow_icon(16, GREEN, "left"), "green_left_arrow_m.png")
    put(arrow_icon(16, RED, "right"), "red_right_arrow_m.png")
    put(red_arrow_down16(), "red_arrow_down.png")
    put(arrow_icon(16, TEAL, "up", disc=False), "icon_up.png")
    put(arrow_icon(16, TEAL, "down", disc=False), "icon_down.png")
    put(satellite32(), "icon_sat.png")
    put(wifi32(), "wifi-icon.png")

    # Gauge "Duplicate to..." menu.
    for name, dx, dy in (("right", 1, 0), ("bottom", 0, 1), ("left", -1, 0), ("top", 0, -1), ("left-top", -1, -1),
                         ("left-bottom", -1, 1), ("right-top", 1, -1), ("right-bottom", 1, 1)):
        put(rects16(dx, dy), "rects_%s.png" % name)

    # Resize methods of the background dialog.
    for method in ("suit", "fill", "mosaic", "stretch", "original"):
        put(bgpos24(method), "bgpos-%s.png" % method)

    # Log graph toolbar.
    for mark, name in (("in", "zoom16-in"), ("out", "zoom16-out"), ("one", "zoom16-toori"), ("sel", "zoom16-tosel")):
        put(magnifier16(mark), name + ".png")
    put(drawingpin16(), "drawingpin-16.png")
    put(gear16(), "gear.png")
    put(graphedit16(), "graphedit-16.png")
    put(themeedit16(), "themeedit-16.png")

    # Live analyzer notebook pages.
    put(on16(), "icon_on_small.png")
    put(gear16(), "icon_settings_small.png")
    put(stat16(), "icon_stat_small.png")
    put(question_icon(32), "icon_help32.png")

    # Error-report and log graph buttons: the normal set and the pressed one.
    for name in ("refresh", "folder", "x", "recycle-empty", "search", "left", "right", "home"):
        put(set_icon(name, hexc("202020")), "sets", "graven-black", "16", name + ".png")
        put(raised(name), "sets", "raised-white", "16", name + ".png")

    # The page mark beside the browser's address field.
    put(page16(), "file16.png")

    # The program's own marks.
    put(logo(48), "quorLogoIcon2.png")
    put(logo(16), "quorlogo-icon-16.png")
    put(banner(164, 312), "quordesk-banner-dlg.png")
    put(wide_banner(480, 140, "STARTING"), "quordesk-banner-black-starting.png")
    put(wide_banner(480, 100, ""), "quordesk-banner-black.png")
    put(doc_icon(22, hexc("1d6fb8"), "LOG"), "logfile-22.png")
    put(doc_icon(22, hexc("2e8b57"), "CFG"), "cfgfile-22.png")
    put(tile_icon(22, hexc("444444"), "ECU"), "ecu-22.png")
    put(tile_icon(22, hexc("1d6fb8"), "GPS"), "icon_sat-22.png")
    put(tile_icon(48, hexc("1d6fb8"), "OPEN"), "open-48.png")
    put(tile_icon(48, hexc("444444"), "COM"), "laptop-48.png")
    put(tile_icon(48, hexc("8a5a00"), "LAST"), "open-48-history.png")
    put(tile_icon(48, hexc("b03030"), "QUOR"), "open-48-quor.png")
    put(quorlogo(72), os.path.join(HERE, "QuorLogo.png"))
    put(head(420, 56, "ERROR REPORT", hexc("ffffff"), lambda s: warning_icon(s)), os.path.join(HERE, "quor-errorrep.png"))
    put(head(420, 56, "SHARING CENTER", hexc("ffffff"), lambda s: info_icon(s)),
        os.path.join(HERE, "quor-sharingcenter.png"))

    # The AIM port window's status pictures: no data, data, not tested, testing.
    put(error_icon(48), os.path.join(HERE, "noaim.png"))
    put(ok_icon(48), os.path.join(HERE, "aimdata.png"))
    put(question_icon(48), os.path.join(HERE, "aimunknown.png"))
    put(info_icon(48, hexc("e0a000")), os.path.join(HERE, "aimtesting.png"))

    for m in made:
        print(m)
    return 0


if __name__ == "__main__":
    sys.exit(main())
