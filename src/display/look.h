#pragma once

#include <cstdint>

// What a run looks like, in one place: the program draws with these, and
// the tests read them to tell a disc from the background in a picture.
struct Rgba {
  std::uint8_t r, g, b, a;
};
// Every disc's fill: opaque black.
constexpr Rgba kDiscColour{0, 0, 0, 255};
// What DrawFrame clears to, behind the discs.
constexpr Rgba kBackground{255, 255, 255, 255};
// The two presentations that start a run.
constexpr Rgba kStartGrey{100, 100, 100, 255};
// A wheel movement of delta notches divides the view's half-size by
// delta / kZoomStepDivisor + 1: 1.1 a notch forward, 0.9 a notch back.
constexpr double kZoomStepDivisor = 10.0;
