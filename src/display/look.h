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
