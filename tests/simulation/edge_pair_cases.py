#!/usr/bin/env python3
"""Finds pairs of planets at the edge of merging, in every direction, and
says for each whether the merge test merges it.

The merge test (pair_formulas.h) merges a pair when rk + rl > d, in double,
with d = sqrt(dx * dx + dy * dy) and dx, dy the coordinate differences
stored as floats. The merge pass's screen (merge_screen.h) first turns away
pairs in float, with a margin: (rk + rl)^2 * (1 + 2^-18) + 2^-100 >= dx^2 +
dy^2. Without that margin the float squares can round so that a pair the
test merges is turned away; on the axes both sides round alike, off them
they need not.

For each direction this walks the higher planet across the edge a step of a
float at a time and keeps the closest pair on each side of it: the one
that merges by the least, and the one that stays apart by the least (a
touching pair, d = rk + rl in double, where there is one). The outcome is
worked out here, from the formula, with Python's doubles for the test and
exact rational arithmetic rounded to float for the screen; the code under
test has no part in it. The pairs whose screen without its margin would
turn them away are marked. Its output is pasted into
tests/simulation/fast_passes_test.cpp.
"""
import math
import random
import struct
from fractions import Fraction

MARGIN = 1 + Fraction(1, 2**18)
TINY = Fraction(1, 2**100)


def f32(x):
    """The nearest float (round to nearest even) of a double."""
    return struct.unpack("f", struct.pack("f", x))[0]


def f32_exact(q):
    """An exact rational rounded once to the nearest float, ties to even;
    past the largest float, infinity."""
    q = Fraction(q)
    if q == 0:
        return 0.0
    sign = -1.0 if q < 0 else 1.0
    a = abs(q)
    e = a.numerator.bit_length() - a.denominator.bit_length()
    if Fraction(2) ** e > a:
        e -= 1
    # 2^e <= a < 2^(e+1); a float keeps 24 bits, and none below 2^-149.
    step = Fraction(2) ** max(e - 23, -149)
    units = a / step
    whole = units.numerator // units.denominator
    rest = units - whole
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and whole % 2 == 1):
        whole += 1
    value = whole * step
    if value >= Fraction(2) ** 128 - Fraction(2) ** 103:  # rounds past the largest float
        return sign * math.inf
    return sign * float(value)


def next_float(x, towards):
    bits = struct.unpack("<I", struct.pack("<f", x))[0]
    if x == 0:
        return math.copysign(f32(1.4e-45), towards)
    bits += 1 if (towards > x) == (x > 0) else -1
    return struct.unpack("<f", struct.pack("<I", bits))[0]


def merges(ax, ay, ra, bx, by, rb):
    """The merge test as the merge pass states it: the narrowed differences, the
    distance and the sum of the radii in double."""
    dx = f32(bx - ax)
    dy = f32(by - ay)
    d = math.sqrt(dx * dx + dy * dy)
    return ra + rb > d, ra + rb - d


def fmul(a, b):
    """a * b in float: the exact product rounded once."""
    if math.isinf(a) or math.isinf(b):
        return a * b
    return f32_exact(Fraction(a) * Fraction(b))


def fadd(a, b):
    """a + b in float: the exact sum rounded once."""
    if math.isinf(a) or math.isinf(b):
        return a + b
    return f32_exact(Fraction(a) + Fraction(b))


def screen_passes(ax, ay, ra, bx, by, rb, margin):
    """The screen's float test, with or without its margin. Past the largest
    float a square is infinite, and so is what is added to it."""
    dx = fadd(bx, -ax)
    dy = fadd(by, -ay)
    q = fadd(fmul(dx, dx), fmul(dy, dy))
    s = fadd(ra, rb)
    left = fmul(s, s)
    if margin:
        left = fmul(left, float(MARGIN))
    left = fadd(left, float(TINY))
    return s >= 0 and left >= q


def edge_pairs(ax, ay, ra, rb, angle):
    """The closest merging and the closest non-merging pair with the higher
    planet near distance ra + rb from (ax, ay) in this direction."""
    reach = ra + rb
    bx0 = f32(ax + reach * math.cos(angle))
    by0 = f32(ay + reach * math.sin(angle))
    best_in = best_out = None
    for i in range(-8, 9):
        bx = bx0
        for _ in range(abs(i)):
            bx = next_float(bx, math.copysign(math.inf, i))
        for j in range(-8, 9):
            by = by0
            for _ in range(abs(j)):
                by = next_float(by, math.copysign(math.inf, j))
            merged, slack = merges(ax, ay, ra, bx, by, rb)
            pair = (ax, ay, ra, bx, by, rb, merged)
            if merged and (best_in is None or slack < best_in[0]):
                best_in = (slack, pair)
            if not merged and (best_out is None or -slack < best_out[0]):
                best_out = (-slack, pair)
    return best_in[1], best_out[1]


def hexf(x):
    if math.isinf(x):
        return "inf"
    return float.hex(x).replace("0x1.0000000000000p", "0x1p")


def c_float(x):
    text = float.hex(x)
    mantissa, exponent = text.split("p")
    mantissa = mantissa.rstrip("0").rstrip(".")
    return f"{mantissa}p{exponent}f"


def main():
    rng = random.Random(11)
    rows = []
    # The pair the screen without its margin was seen to turn away.
    rows.append(((0.0, 0.0, f32(float.fromhex("0x1.a255ap+5")), f32(float.fromhex("0x1.eee512p+4")),
                  f32(float.fromhex("0x1.8f9ebcp+6")), f32(float.fromhex("0x1.a255a2p+5"))), "found by hand"))
    # Sixteen directions, the axes and the diagonals among them, then eight
    # at random angles. In each, lower planets on a spot of their own and
    # radii are drawn until the closest merging pair is one that the screen
    # without its margin turns away (on the axes there is none: there the
    # first pair drawn is kept); the closest pair that stays apart, with the
    # same radii, goes with it.
    angles = [2 * math.pi * k / 16 for k in range(16)] + [rng.uniform(0, 2 * math.pi) for _ in range(8)]
    for k, angle in enumerate(angles):
        on_axis = k < 16 and k % 4 == 0
        for _ in range(1000):
            ax = f32(1000.0 * (k % 6) - 2500.0 + rng.uniform(-100, 100))
            ay = f32(1000.0 * (k // 6) - 2000.0 + rng.uniform(-100, 100))
            ra = f32(rng.uniform(1, 60))
            rb = f32(rng.uniform(1, 60))
            inside, outside = edge_pairs(ax, ay, ra, rb, angle)
            if on_axis or not screen_passes(*inside[:6], margin=False):
                break
        else:
            raise SystemExit(f"no pair found at {angle}")
        note = f"{round(math.degrees(angle))} degrees"
        rows.append((inside[:6], note))
        # The pair that stays apart on a spot of its own, half a grid step on.
        outside = edge_pairs(ax, f32(ay + 500.0), ra, rb, angle)[1]
        rows.append((outside[:6], note))
    # Radii so large that (rk + rl)^2 is past the largest float, and so is
    # the squared distance: the screen passes both (infinity >= infinity),
    # and the exact test merges the nearer. Far from every other pair.
    rows.append(((-1e25, -1e25, 1e20, -1e25 + 1e20, -1e25, 1e20), "squares past the largest float"))
    rows.append(((1e25, 1e25, 1e20, 1e25 + 3e20, 1e25, 1e20), "squares past the largest float"))
    caught = 0
    print("  // a at (x, y) with radius r, b likewise; whether they merge")
    for values, note in rows:
        values = tuple(f32(v) for v in values)
        merged, _ = merges(*values)
        bare = screen_passes(*values, margin=False)
        full = screen_passes(*values, margin=True)
        assert full or not merged, "the screen with its margin would turn a merging pair away"
        flag = ""
        if merged and not bare:
            flag = "; only the margin lets it through"
            caught += 1
        ax, ay, ra, bx, by, rb = values
        print(f"      {{{{{c_float(ax)}, {c_float(ay)}, {c_float(ra)}}}, {{{c_float(bx)}, {c_float(by)}, "
              f"{c_float(rb)}}}, {'true' if merged else 'false'}}},  // {note}{flag}")
    print(f"  // {caught} of {len(rows)} pass the screen only by its margin")


if __name__ == "__main__":
    main()
