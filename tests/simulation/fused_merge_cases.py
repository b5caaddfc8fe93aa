#!/usr/bin/env python3
"""Finds merges whose stored values change when a compiler fuses a multiply
and an add, and works out the right values in exact rational arithmetic.

The merge takes two formulas in which a product that is not exact in double
is added to something (pair_formulas.cpp):
  centre of mass  x + (ml / m) * dx      the quotient has 53 bits, dx 24
  radius sum      cubeL + rk * (rk * rk) rk cubed has up to 72 bits
Evaluated as written, the product is rounded to double before the add; fused,
only the sum is. This prints cases where the stored float differs, with the
value as written (what the test expects) and the fused one, as C99 hex floats.
Its output is pasted into tests/simulation/fused_arithmetic_test.cpp.
"""
import random
import struct
from decimal import Decimal, getcontext
from fractions import Fraction

getcontext().prec = 80
CUBE_ROOT_EXPONENT = 0.3333333432674408


def f32(x):
    """The nearest float (round to nearest even), of a double."""
    return struct.unpack("f", struct.pack("f", x))[0]


def f32_of_exact(q):
    """An exact rational rounded to double, then to float: what a fused
    multiply-add in double followed by a narrowing gives."""
    return f32(float(q))


def hexf(x):
    return float.hex(x)


def centre_of_mass_cases(count):
    """Planet k at x_k with mass mk, planet l at x_l with mass ml: the merged
    x is x_k + (ml / m) * dx with m = float(mk + ml) and dx = x_l - x_k in
    float. With x_k = -x_l / 2 and ml / m = 1/3, the true centre of mass is
    0, and what is left is the rounding of the product: the fused and the
    written forms round it differently."""
    rng = random.Random(1)
    found = []
    while len(found) < count:
        xl = f32(rng.uniform(1.0, 1000.0))
        xk = f32(-xl / 2)
        mk, ml = 2.0, 1.0
        m = f32(mk + ml)
        dx = f32(xl - xk)
        q = ml / m
        written = f32(xk + q * dx)
        fused = f32_of_exact(Fraction(xk) + Fraction(q) * Fraction(dx))
        if written != fused:
            found.append((xk, xl, mk, ml, written, fused))
    return found


def cube_root(s):
    """pow(s, 0.3333333432674408) correctly rounded to double, or None when
    the exact value lies so near a point halfway between two doubles that a
    library's pow (within 0.52 units) could round it either way."""
    exact = Decimal(s) ** Decimal(CUBE_ROOT_EXPONENT)
    d = float(exact)
    ulp = float.fromhex("0x1p-52") * 2.0 ** (Fraction(d).numerator.bit_length() - Fraction(d).denominator.bit_length())
    frac = abs((exact - Decimal(d)) / Decimal(ulp))
    return None if frac > Decimal("0.4") else d


def radius_cases(count):
    """Merged radius: pow(cubeL + rk * (rk * rk), 1/3 as a float) with cubeL =
    float(rl * (rl * rl)). rk is chosen so that rk cubed lies close to a
    value whose root is halfway between two floats; a small rl then moves
    the sum in steps fine enough to land between the written and the fused
    sums."""
    rng = random.Random(2)
    found = []
    tries = 0
    while len(found) < count and tries < 200000:
        tries += 1
        rk = f32(rng.uniform(2.0, 8.0))
        rk3 = Fraction(rk) ** 3
        # The float halfway point above the root of rk^3, and the sum whose
        # root that is.
        r0 = f32(float(Decimal(float(rk3)) ** Decimal(CUBE_ROOT_EXPONENT)))
        step = float.fromhex("0x1p-23") * 2.0 ** (int(r0).bit_length() - 1) if r0 >= 1 else None
        if step is None:
            continue
        h = Fraction(r0) + Fraction(step) / 2
        target = Decimal(h.numerator) / Decimal(h.denominator)
        s_target = target ** (Decimal(1) / Decimal(CUBE_ROOT_EXPONENT))
        need = s_target - Decimal(rk3.numerator) / Decimal(rk3.denominator)
        if need <= 0:
            continue
        rl0 = float(need ** (Decimal(1) / Decimal(3)))
        for delta in range(-3, 4):
            rl = f32(rl0)
            for _ in range(abs(delta)):
                rl = struct.unpack("f", struct.pack("i", struct.unpack("i", struct.pack("f", rl))[0] + (1 if delta > 0 else -1)))[0]
            cube_l = f32(rl * (rl * rl))
            written_sum = cube_l + rk * (rk * rk)
            fused_sum = float(Fraction(cube_l) + rk3)
            if written_sum == fused_sum:
                continue
            w, fz = cube_root(written_sum), cube_root(fused_sum)
            if w is None or fz is None:
                continue
            if f32(w) != f32(fz):
                found.append((rk, rl, f32(w), f32(fz)))
                break
    return found


if __name__ == "__main__":
    print("centre of mass: x_k x_l m_k m_l -> written / fused")
    for xk, xl, mk, ml, w, fz in centre_of_mass_cases(3):
        print(f"  {hexf(xk)} {hexf(xl)} {mk} {ml} -> {hexf(w)} / {hexf(fz)}")
    print("radius: r_k r_l -> written / fused")
    for rk, rl, w, fz in radius_cases(3):
        print(f"  {hexf(rk)} {hexf(rl)} -> {hexf(w)} / {hexf(fz)}")
