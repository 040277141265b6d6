#!/usr/bin/python3
"""What the end-to-end tests ask of the X server that xdotool does not do: the root window's pixels and a
window manager's close request.

    xscreen.py shot FILE                       the root window's pixels into FILE ("P6" PPM)
    xscreen.py find FILE R G B X Y W H         centre "x y" of the pixels within 12 of the colour inside
                                               the rectangle; exit 1 when fewer than 20 are there
    xscreen.py differ A B X Y W H              exit 0 when the two shots differ inside the rectangle
    xscreen.py close WINDOW                    send WM_DELETE_WINDOW to the window, as a window manager
    xscreen.py canvas FILE X Y H               "x y" of the first pixel, going down the rows from Y inside
                                               columns X to X + 12, that starts eight rows of black (a
                                               dashboard page's canvas); exit 1 when there is none or
                                               it is the "Start here" page's banner strip
"""
import sys

from Xlib import X, display, protocol


def shot(path):
    d = display.Display()
    root = d.screen().root
    geometry = root.get_geometry()
    w, h = geometry.width, geometry.height
    # Bands keep each request well under the server's maximum request size.
    pixels = bytearray(w * h * 3)
    band = 64
    for top in range(0, h, band):
        rows = min(band, h - top)
        raw = root.get_image(0, top, w, rows, X.ZPixmap, 0xFFFFFFFF).data
        start = top * w * 3
        end = start + rows * w * 3
        pixels[start:end:3] = raw[2::4]
        pixels[start + 1:end:3] = raw[1::4]
        pixels[start + 2:end:3] = raw[0::4]
    with open(path, "wb") as out:
        out.write(b"P6 %d %d 255\n" % (w, h))
        out.write(pixels)


def load(path):
    with open(path, "rb") as f:
        data = f.read()
    header, _, pixels = data.partition(b"\n")
    _, w, h, _ = header.split()
    return int(w), int(h), pixels


def region(w, h, x, y, rw, rh):
    x0, y0 = max(0, x), max(0, y)
    return x0, y0, min(w, x + rw), min(h, y + rh)


def find(path, r, g, b, x, y, rw, rh):
    w, h, pixels = load(path)
    x0, y0, x1, y1 = region(w, h, x, y, rw, rh)
    xs, ys = [], []
    for py in range(y0, y1):
        row = (py * w) * 3
        for px in range(x0, x1):
            i = row + px * 3
            if abs(pixels[i] - r) <= 12 and abs(pixels[i + 1] - g) <= 12 and abs(pixels[i + 2] - b) <= 12:
                xs.append(px)
                ys.append(py)
    if len(xs) < 20:
        return 1
    print((min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2)
    return 0


def differ(a, b, x, y, rw, rh):
    wa, ha, pa = load(a)
    wb, hb, pb = load(b)
    if (wa, ha) != (wb, hb):
        return 0
    x0, y0, x1, y1 = region(wa, ha, x, y, rw, rh)
    for py in range(y0, y1):
        start = (py * wa + x0) * 3
        end = (py * wa + x1) * 3
        if pa[start:end] != pb[start:end]:
            return 0
    return 1


def canvas(path, x, y, h):
    w, height, pixels = load(path)

    def black(px, py):
        if px < 0 or py < 0 or px >= w or py >= height:
            return False
        i = (py * w + px) * 3
        return pixels[i] == 0 and pixels[i + 1] == 0 and pixels[i + 2] == 0

    def light_grey(px, py):
        i = (py * w + px) * 3
        r, g, b = pixels[i], pixels[i + 1], pixels[i + 2]
        return min(r, g, b) >= 160 and max(r, g, b) - min(r, g, b) <= 6

    def welcome_strip(px, py):
        # The "Start here" page's banner is a band of black that ends within a few hundred rows in a row
        # of the page's plain light-grey gradient across its width, which a dashboard page never shows.
        end = py
        while end < py + 200 and black(px + 4, end):
            end += 1
        if end == py + 200:
            return False
        span = range(px, min(px + 400, w))
        for row in range(end, min(end + 10, height)):
            if span and sum(light_grey(c, row) for c in span) * 5 >= len(span) * 4:
                return True
        return False

    for py in range(max(0, y), min(height, y + h)):
        for px in range(x, x + 12):
            if all(black(px, py + below) and black(px + 4, py + below) for below in range(8)):
                if welcome_strip(px, py):
                    return 1
                print(px, py)
                return 0
    return 1


def close(window):
    d = display.Display()
    target = d.create_resource_object("window", window)
    protocols = d.intern_atom("WM_PROTOCOLS")
    delete = d.intern_atom("WM_DELETE_WINDOW")
    event = protocol.event.ClientMessage(window=target, client_type=protocols,
                                         data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    target.send_event(event, event_mask=X.NoEventMask)
    d.flush()
    return 0


def main(args):
    if len(args) == 2 and args[0] == "shot":
        shot(args[1])
        return 0
    if len(args) == 9 and args[0] == "find":
        return find(args[1], *(int(v) for v in args[2:]))
    if len(args) == 7 and args[0] == "differ":
        return differ(args[1], args[2], *(int(v) for v in args[3:]))
    if len(args) == 5 and args[0] == "canvas":
        return canvas(args[1], *(int(v) for v in args[2:]))
    if len(args) == 2 and args[0] == "close":
        return close(int(args[1], 0))
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
