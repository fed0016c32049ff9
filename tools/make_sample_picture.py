#!/usr/bin/env python3
"""Draws vilo's sample picture: a friendly bald head, lit from the upper left, on a pale sky.

The picture is 640 x 384 (the screen above the message line) and is written as an RGB PNG with
the standard library only. The sample in assets/samples is made from it with

    python3 tools/make_sample_picture.py head.png
    vilo-picture import head.png assets/samples/HEAD --keep-band
"""

import math
import struct
import sys
import zlib

WIDTH, HEIGHT = 640, 384

# A handful of colours; the shading mixes between them.
SKY = (170, 204, 238)
CLOUD = (250, 252, 255)
SKIN_LIT = (255, 214, 170)
SKIN_SHADE = (205, 130, 100)
SKIN_DEEP = (150, 85, 70)
OUTLINE = (85, 45, 35)
SHIRT_LIT = (70, 150, 120)
SHIRT_SHADE = (25, 80, 70)
CHEEK = (240, 120, 120)
EYE_WHITE = (250, 250, 245)
IRIS = (60, 40, 30)
MOUTH = (150, 30, 40)
TONGUE = (235, 110, 110)
SHINE = (255, 250, 235)


def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def coverage(sd):
    """How much of a pixel a shape covers, from its signed distance in pixels."""
    return clamp(0.5 - sd)


def circle(x, y, cx, cy, r):
    return math.hypot(x - cx, y - cy) - r


def ellipse(x, y, cx, cy, rx, ry):
    px, py = (x - cx) / rx, (y - cy) / ry
    k0 = math.hypot(px, py)
    k1 = math.hypot(px / rx, py / ry)
    if k1 == 0:
        return -min(rx, ry)
    return k0 * (k0 - 1) / k1


def smooth_union(a, b, k):
    h = clamp(0.5 + 0.5 * (b - a) / k)
    return b + (a - b) * h - k * h * (1 - h)


def arc(x, y, cx, cy, r, width, start, end):
    """A stroke along a circle between two angles (degrees, y downwards), with round ends."""
    angle = math.degrees(math.atan2(y - cy, x - cx)) % 360
    if start <= angle <= end:
        return abs(math.hypot(x - cx, y - cy) - r) - width / 2
    ends = []
    for a in (start, end):
        ex = cx + r * math.cos(math.radians(a))
        ey = cy + r * math.sin(math.radians(a))
        ends.append(math.hypot(x - ex, y - ey) - width / 2)
    return min(ends)


# The head: a round cranium joined smoothly to a narrower jaw.
HEAD_X, HEAD_Y, HEAD_R = 320, 178, 150
LIGHT = (-0.45, -0.6, 0.66)


def head_shape(x, y):
    cranium = circle(x, y, HEAD_X, HEAD_Y, HEAD_R)
    jaw = ellipse(x, y, HEAD_X, 238, 122, 112)
    return smooth_union(cranium, jaw, 30)


def sphere_normal(x, y, cx, cy, r):
    nx, ny = (x - cx) / r, (y - cy) / r
    d = nx * nx + ny * ny
    if d > 0.97:
        s = math.sqrt(0.97 / d)
        nx, ny, d = nx * s, ny * s, 0.97
    return nx, ny, math.sqrt(1 - d)


def lit(normal, lit_colour, shade_colour, deep_colour):
    nx, ny, nz = normal
    length = math.sqrt(sum(c * c for c in LIGHT))
    diffuse = (nx * LIGHT[0] + ny * LIGHT[1] + nz * LIGHT[2]) / length
    if diffuse >= 0.35:
        return mix(shade_colour, lit_colour, clamp((diffuse - 0.35) / 0.55))
    return mix(deep_colour, shade_colour, clamp((diffuse + 0.2) / 0.55))


def shine(normal):
    """The bald scalp's highlight: a soft spot facing halfway between the light and the eye."""
    hx, hy, hz = LIGHT[0], LIGHT[1], LIGHT[2] + 1
    length = math.sqrt(hx * hx + hy * hy + hz * hz)
    d = (normal[0] * hx + normal[1] * hy + normal[2] * hz) / length
    return clamp((d - 0.965) / 0.025) * 0.9


def over(colour, paint, amount):
    return mix(colour, paint, amount) if amount > 0 else colour


def pixel(x, y):
    colour = SKY
    for cx, cy, scale in ((80, 60, 1.0), (565, 95, 0.8)):
        cloud = min(circle(x, y, cx + dx * scale, cy + dy * scale, r * scale)
                    for dx, dy, r in ((-34, 6, 22), (0, -6, 30), (34, 4, 24), (0, 14, 22)))
        colour = over(colour, CLOUD, coverage(cloud))

    # Shoulders in a shirt, the neck above them.
    shirt = ellipse(x, y, 320, 470, 285, 135)
    if shirt < 2:
        n = sphere_normal(x, y, 320, 480, 300)
        colour = over(colour, OUTLINE, coverage(shirt - 1.5))
        colour = over(colour, lit(n, SHIRT_LIT, SHIRT_SHADE, SHIRT_SHADE), coverage(shirt + 1.5))
    neck = max(abs(x - 320) - 46, y - 362, 300 - y)
    if neck < 2:
        neck_colour = mix(SKIN_SHADE, SKIN_DEEP, clamp((x - 274) / 92) * 0.7)
        colour = over(colour, OUTLINE, coverage(neck - 1.5))
        colour = over(colour, neck_colour, coverage(neck + 1.5))

    # Ears behind the head.
    for ex, side in ((174, -1), (466, 1)):
        ear = ellipse(x, y, ex, 222, 24, 38)
        if ear < 2:
            n = sphere_normal(x, y, ex - side * 6, 215, 44)
            colour = over(colour, OUTLINE, coverage(ear - 1.5))
            colour = over(colour, lit(n, SKIN_LIT, SKIN_SHADE, SKIN_DEEP), coverage(ear + 1.5))
            inner = ellipse(x, y, ex + side * 3, 224, 11, 22)
            colour = over(colour, SKIN_DEEP, coverage(inner) * 0.6)

    head = head_shape(x, y)
    if head < 2:
        n = sphere_normal(x, y, HEAD_X, HEAD_Y + 20, HEAD_R + 10)
        skin = lit(n, SKIN_LIT, SKIN_SHADE, SKIN_DEEP)
        skin = over(skin, SHINE, shine(n))
        colour = over(colour, OUTLINE, coverage(head - 1.5))
        colour = over(colour, skin, coverage(head + 1.5))
        if head < 0:
            colour = face(x, y, colour)
    return colour


def face(x, y, colour):
    # Rosy cheeks, soft at their edges.
    for cx in (238, 402):
        d = math.hypot((x - cx) / 32, (y - 272) / 22)
        colour = over(colour, CHEEK, clamp((1 - d) * 2) * 0.7)

    # Eyes: whites, irises looking a little up and to the left, a glint.
    for cx in (268, 372):
        white = ellipse(x, y, cx, 222, 19, 24)
        colour = over(colour, OUTLINE, coverage(white - 1.5))
        colour = over(colour, EYE_WHITE, coverage(white + 1.5))
        iris = circle(x, y, cx - 3, 218, 11)
        colour = over(colour, IRIS, coverage(iris) * coverage(white + 1.5))
        glint = circle(x, y, cx - 7, 213, 3.5)
        colour = over(colour, EYE_WHITE, coverage(glint))
        # Eyebrows: short arcs, raised in a friendly way.
        brow = arc(x, y, cx, 222, 38, 7, 235, 305)
        colour = over(colour, OUTLINE, coverage(brow))

    # The nose: a rounded tip, shaded below.
    nose = ellipse(x, y, 320, 260, 17, 14)
    if nose < 2:
        n = sphere_normal(x, y, 316, 255, 22)
        colour = over(colour, SKIN_SHADE, coverage(nose) * 0.5)
        colour = over(colour, lit(n, SKIN_LIT, SKIN_SHADE, SKIN_DEEP), coverage(nose + 2))
    nostrils = min(circle(x, y, 311, 268, 2.5), circle(x, y, 329, 268, 2.5))
    colour = over(colour, SKIN_DEEP, coverage(nostrils) * 0.8)

    # A wide open smile: the lower part of a disc, a tongue at its bottom.
    mouth = max(circle(x, y, 320, 270, 46), 286 - y)
    if mouth < 2:
        colour = over(colour, OUTLINE, coverage(mouth - 1.5))
        colour = over(colour, MOUTH, coverage(mouth + 1.5))
        tongue = max(ellipse(x, y, 320, 318, 28, 16), mouth + 1.5)
        colour = over(colour, TONGUE, coverage(tongue))
    return colour


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: make_sample_picture.py OUT.png\n")
        return 2
    rows = []
    for y in range(HEIGHT):
        row = []
        for x in range(WIDTH):
            row.extend(int(clamp(c / 255) * 255 + 0.5) for c in pixel(x + 0.5, y + 0.5))
        rows.append(row)
    with open(sys.argv[1], "wb") as out:
        out.write(png(WIDTH, HEIGHT, rows))
    return 0


if __name__ == "__main__":
    sys.exit(main())
