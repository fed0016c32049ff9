#!/usr/bin/env python3
"""Writes vilo's demo: hair scripts that grow hair on the sample picture's bald head.

One hair script carries one set of growth settings, so the demo is several scripts played in a
row; only the first loads the picture, the later ones grow over the strands before them:

    demo1.hai  the picture, then a thick crop of dark brown hair on the scalp
    demo2.hai  a curlier auburn layer over it
    demo3.hai  a few pale streaks
    demo4.hai  black eyebrows and a moustache

Run it from anywhere; it writes into samples/ (or the folder given):

    python3 tools/make_demo.py [FOLDER]

and play the demo with

    vilo --drive A=assets/samples samples/demo*.hai

The head (tools/make_sample_picture.py) is a circle of radius 150 around (320, 178); the colour
numbers are entries of the picture's own palette (assets/samples/HEAD.ALG): 0 black, 1 dark
brown, 3 auburn, 14 cream.
"""

import math
import os
import random
import sys

HEAD_X, HEAD_Y, HEAD_R = 320, 178, 150


def hair_line(x, y, length, angle):
    return "K,%3d,%3d,%3d,%3d" % (round(x), round(y), round(length), round(angle) % 360)


def settings(density, curl, colour, speed):
    return ["M,%2d" % density, "C,%2d" % curl, "I,%2d" % colour, "S,%2d" % speed]


def scalp(rng, count, inner, length, spread):
    """Roots spread over the upper scalp, from the outline in to `inner` pixels from the centre,
    from above the ears over the crown, pointing outwards and fanned out a little more towards
    the sides."""
    lines = []
    for i in range(count):
        # Positions in screen degrees (counter-clockwise, 90 is the crown).
        theta = 10 + 160 * (i + rng.random()) / count
        r = inner + (HEAD_R - 3 - inner) * math.sqrt(rng.random())
        x = HEAD_X + r * math.cos(math.radians(theta))
        y = HEAD_Y - r * math.sin(math.radians(theta))
        # Hair near the crown stands up; at the sides it fans outwards and falls a little.
        angle = theta + (theta - 90) * spread + rng.uniform(-5, 5)
        lines.append(hair_line(x, y, length * rng.uniform(0.85, 1.15), angle))
    return lines


def brow(rng, x0, x1, y0, rise, outward):
    """Short hairs along an eyebrow's arc, pointing away from the nose."""
    lines = []
    for i in range(14):
        t = (i + 0.5) / 14
        x = x0 + (x1 - x0) * t
        y = y0 - rise * math.sin(math.pi * t)
        lines.append(hair_line(x, y, rng.uniform(13, 19), outward + rng.uniform(-10, 10)))
    return lines


def moustache(rng):
    lines = []
    for i in range(30):
        t = (i + 0.5) / 30  # 0 at the left end, 1 at the right end
        x = 282 + 76 * t
        y = 276 - 6 * math.sin(math.pi * t)
        # Drooping down and outwards from the middle.
        side = -1 if t < 0.5 else 1
        angle = 270 + side * (25 + 40 * abs(t - 0.5) * 2) + rng.uniform(-8, 8)
        lines.append(hair_line(x, y, rng.uniform(18, 26), angle))
    return lines


def scripts():
    rng = random.Random(1988)
    return {
        "demo1.hai": ["; Dark brown hair on the bald head of the samples (tools/make_demo.py).",
                      "F,A:HEAD"] + settings(2, 3, 1, 2) + scalp(rng, 440, 55, 90, 0.3),
        "demo2.hai": ["; A curlier auburn layer over the dark brown."]
                     + settings(1, 5, 3, 2) + scalp(rng, 160, 80, 80, 0.35),
        "demo3.hai": ["; A few pale streaks."]
                     + settings(1, 4, 14, 2) + scalp(rng, 24, 115, 80, 0.35),
        "demo4.hai": ["; Black eyebrows and a moustache."]
                     + settings(3, 4, 0, 2)
                     + brow(rng, 243, 293, 190, 9, 160) + brow(rng, 347, 397, 190, 9, 20)
                     + moustache(rng),
    }


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "samples")
    os.makedirs(folder, exist_ok=True)
    for name, lines in scripts().items():
        with open(os.path.join(folder, name), "w", newline="\n") as f:
            f.write("\n".join(lines) + "\n")
        hairs = sum(1 for line in lines if line.startswith("K"))
        print("%s: %d hairs" % (os.path.join(folder, name), hairs))


if __name__ == "__main__":
    main()
