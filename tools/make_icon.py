#!/usr/bin/env python3
"""Draws the agent's icon (a memory stick with a green start badge) and writes it as a Windows
.ico with 16, 32 and 48 pixel images in 32-bit colour with alpha.

    tools/make_icon.py OUTPUT.ico [--preview PREVIEW.png]

Only the standard library is used, and the output is the same on every run, so the committed
icon can be checked against its generator. The drawing is defined on a 48-unit canvas; each size
is rendered from it with 8 x 8 samples per pixel, and outlines keep at least one pixel.
"""
import argparse
import math
import struct
import zlib

SIZES = (16, 32, 48)
SAMPLES = 8


def hex_colour(text):
    return tuple(int(text[i:i + 2], 16) / 255.0 for i in (1, 3, 5))


def mix(a, b, t):
    t = min(max(t, 0.0), 1.0)
    return tuple(x + (y - x) * t for x, y in zip(a, b))


# --- Signed distances on the 48-unit canvas (negative inside). ---

def rounded_rect(x0, y0, x1, y1, radius):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    bx, by = (x1 - x0) / 2, (y1 - y0) / 2

    def distance(x, y):
        qx = abs(x - cx) - bx + radius
        qy = abs(y - cy) - by + radius
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - radius
    return distance


def circle(cx, cy, radius):
    return lambda x, y: math.hypot(x - cx, y - cy) - radius


def triangle(points, radius):
    """A triangle with corners rounded by `radius` (the points are the unrounded corners)."""
    (ax, ay), (bx, by), (cx, cy) = points

    def edge_distance(px, py, x0, y0, x1, y1):
        ex, ey = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((px - x0) * ex + (py - y0) * ey) / (ex * ex + ey * ey)))
        return math.hypot(px - x0 - ex * t, py - y0 - ey * t)

    def inside(px, py):
        def side(x0, y0, x1, y1):
            return (x1 - x0) * (py - y0) - (y1 - y0) * (px - x0)
        s1, s2, s3 = side(ax, ay, bx, by), side(bx, by, cx, cy), side(cx, cy, ax, ay)
        return (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0)

    # Shrink towards the centre so that rounding keeps the triangle's size.
    gx, gy = (ax + bx + cx) / 3, (ay + by + cy) / 3
    shrink = radius * 2.0
    shrunk = []
    for px, py in points:
        length = math.hypot(px - gx, py - gy)
        shrunk.append((px + (gx - px) * shrink / length, py + (gy - py) * shrink / length))
    (ax, ay), (bx, by), (cx, cy) = shrunk

    def distance(x, y):
        d = min(edge_distance(x, y, ax, ay, bx, by), edge_distance(x, y, bx, by, cx, cy),
                edge_distance(x, y, cx, cy, ax, ay))
        return (-d if inside(x, y) else d) - radius
    return distance


def vertical_gradient(top, bottom, y0, y1):
    top, bottom = hex_colour(top), hex_colour(bottom)
    return lambda x, y: mix(top, bottom, (y - y0) / (y1 - y0))


def solid(colour):
    rgb = hex_colour(colour)
    return lambda x, y: rgb


def scene(size):
    """Layers, back to front: (distance, paint, grow). `grow` widens the shape by that many
    pixels of this size, which is how outlines keep at least one pixel at 16 pixels."""
    px = 48.0 / size  # canvas units per pixel
    outline = max(1.0 * px, 1.25)
    badge = (34.0, 34.5, 11.25)
    layers = []
    # Connector: brushed metal with two contact windows.
    layers.append((rounded_rect(13, 3, 27, 16, 1.5), solid("#3F4A56"), outline))
    layers.append((rounded_rect(13, 3, 27, 16, 1.5), vertical_gradient("#F3F5F7", "#AEB6BF", 3, 16), 0))
    if size >= 32:
        layers.append((rounded_rect(15.5, 6.5, 18.5, 9.5, 0.4), solid("#4B5563"), 0))
        layers.append((rounded_rect(21.5, 6.5, 24.5, 9.5, 0.4), solid("#4B5563"), 0))
    else:
        layers.append((rounded_rect(15, 6, 19, 10, 0.2), solid("#4B5563"), 0))
        layers.append((rounded_rect(21, 6, 25, 10, 0.2), solid("#4B5563"), 0))
    # Body: blue casing with a lighter edge on the left.
    layers.append((rounded_rect(9, 14, 31, 45, 4.5), solid("#172F6B"), outline))
    layers.append((rounded_rect(9, 14, 31, 45, 4.5), vertical_gradient("#4C8DF6", "#1D4ED8", 14, 45), 0))
    layers.append((rounded_rect(11, 16, 15, 43, 2.0), vertical_gradient("#7FB0FF", "#3B6FE0", 16, 43), 0))
    # Label on the casing.
    layers.append((rounded_rect(17, 19, 27, 24, 1.2), solid("#DCE8FF"), 0))
    # Start badge: white ring, green disc, white arrow.
    cx, cy, r = badge
    layers.append((circle(cx, cy, r + 2.0 * max(px, 0.75)), solid("#FFFFFF"), 0))
    layers.append((circle(cx, cy, r), solid("#0F5A2C"), outline))
    layers.append((circle(cx, cy, r), vertical_gradient("#4ADE80", "#15803D", cy - r, cy + r), 0))
    arrow = ((cx - 4.2, cy - 6.6), (cx - 4.2, cy + 6.6), (cx + 6.8, cy))
    layers.append((triangle(arrow, 0.9), solid("#FFFFFF"), 0))
    return layers


def render(size):
    """RGBA rows, top to bottom, straight alpha, 0..255."""
    layers = scene(size)
    scale = 48.0 / size
    offsets = [(i + 0.5) / SAMPLES for i in range(SAMPLES)]
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            r = g = b = a = 0.0  # premultiplied
            cx, cy = (px + 0.5) * scale, (py + 0.5) * scale
            for distance, paint, grow in layers:
                hits = 0
                for oy in offsets:
                    y = (py + oy) * scale
                    for ox in offsets:
                        if distance((px + ox) * scale, y) <= grow:
                            hits += 1
                if hits == 0:
                    continue
                coverage = hits / (SAMPLES * SAMPLES)
                cr, cg, cb = paint(cx, cy)
                r = cr * coverage + r * (1 - coverage)
                g = cg * coverage + g * (1 - coverage)
                b = cb * coverage + b * (1 - coverage)
                a = coverage + a * (1 - coverage)
            if a > 0:
                row.append((round(r / a * 255), round(g / a * 255), round(b / a * 255),
                            round(a * 255)))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def icon_image(size, rows):
    """One icon image: BITMAPINFOHEADER, 32-bit colour bottom-up, 1-bit AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    for row in reversed(rows):
        for r, g, b, a in row:
            pixels += bytes((b, g, r, a))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        line = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(row):
            if a < 128:
                line[x // 8] |= 0x80 >> (x % 8)
        mask += line
    return header + bytes(pixels) + bytes(mask)


def write_ico(path, images):
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b""
    data = b""
    for size, image in images:
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image),
                               offset + len(data))
        data += image
    with open(path, "wb") as out:
        out.write(directory + entries + data)


def write_preview(path, renders, zoom=8):
    """The sizes side by side on a light and on a dark background, enlarged, as PNG."""
    backgrounds = ((0xF2, 0xF2, 0xF2), (0x20, 0x24, 0x2A))
    width = sum(size * zoom + 8 for size, _ in renders) + 8
    height = (max(size for size, _ in renders) * zoom + 8) * len(backgrounds) + 8
    canvas = [[(255, 255, 255)] * width for _ in range(height)]
    y0 = 8
    for bg in backgrounds:
        x0 = 8
        for size, rows in renders:
            for y in range(size * zoom):
                for x in range(size * zoom):
                    r, g, b, a = rows[y // zoom][x // zoom]
                    t = a / 255.0
                    canvas[y0 + y][x0 + x] = tuple(round(c * t + k * (1 - t))
                                                   for c, k in zip((r, g, b), bg))
            x0 += size * zoom + 8
        y0 += max(size for size, _ in renders) * zoom + 8
    raw = b"".join(b"\0" + bytes(v for pixel in row for v in pixel) for row in canvas)

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    png = (b"\x89PNG\r\n\x1a\n" +
           chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as out:
        out.write(png)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output")
    parser.add_argument("--preview")
    args = parser.parse_args()
    renders = [(size, render(size)) for size in SIZES]
    write_ico(args.output, [(size, icon_image(size, rows)) for size, rows in renders])
    if args.preview:
        write_preview(args.preview, renders)


if __name__ == "__main__":
    main()
