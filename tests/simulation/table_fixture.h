/*
 * Fills planet tables from short literal lists and compares their slots bit for bit, so a
 * simulation test can state its planets and expected results as plain numbers. SetUpTable writes a
 * PlanetSpec into each slot; SpecOf reads one back, and SamePlanet checks a slot against one
 * through SameBits, whose failure text comes from Hex.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "editions/game_window.h"
#include "simulation/planet_table.h"

// Filled by position in braces, so the order of the members matters to SpecOf and to each list.
struct PlanetSpec {
  float x, y, vx, vy, mass, radius;
};

// Slots 0.. from the list, each bound to the window, its disc built.
inline void SetUpTable(PlanetTable& table, GameWindow& window, std::initializer_list<PlanetSpec> planets,
                       float displayScale = 1.0f) {
  // Slots from this count on keep whatever an earlier setup left in them.
  table.count = static_cast<int>(planets.size());
  int i = 0;
  for (const PlanetSpec& s : planets) {
    MiniPlanet& p = table.planets[i];
    p.position = Vector2f(s.x, s.y);
    p.SetVelocity(s.vx, s.vy);
    p.mass = s.mass;
    p.BindWindow(window);
    table.radii[i] = s.radius;
    // Comes after the radius is stored, since the call passes only the slot and the scale.
    BuildPlanetDisc(table, i, displayScale);
    ++i;
  }
}

// %a writes the value exactly, so floats one bit apart print differently.
inline std::string Hex(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%a", static_cast<double>(value));
  return text;
}

// Bit-for-bit equality of two floats, shown as hex floats when it fails.
inline ::testing::AssertionResult SameBits(float actual, float expected) {
  // Comparing the bits tells 0.0f from -0.0f, and lets a NaN match the same NaN, which == would
  // not.
  std::uint32_t a = 0, e = 0;
  std::memcpy(&a, &actual, sizeof a);
  std::memcpy(&e, &expected, sizeof e);
  if (a == e) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << Hex(actual) << " is not " << Hex(expected);
}

// Slot i of a table as a PlanetSpec, to compare another table's slot with.
inline PlanetSpec SpecOf(const PlanetTable& table, int i) {
  const MiniPlanet& p = table.planets[i];
  return {p.position.x, p.position.y, p.vx, p.vy, p.mass, table.radii[i]};
}

inline ::testing::AssertionResult SamePlanet(const PlanetTable& table, int slot, const PlanetSpec& s) {
  const MiniPlanet& p = table.planets[slot];
  const float got[] = {p.position.x, p.position.y, p.vx, p.vy, p.mass, table.radii[slot]};
  const float want[] = {s.x, s.y, s.vx, s.vy, s.mass, s.radius};
  const char* names[] = {"x", "y", "vx", "vy", "mass", "radius"};
  // Stops at the first field that differs and names it.
  for (int f = 0; f < 6; ++f) {
    ::testing::AssertionResult same = SameBits(got[f], want[f]);
    if (!same)
      return ::testing::AssertionFailure() << "slot " << slot << " " << names[f] << ": " << same.message();
  }
  return ::testing::AssertionSuccess();
}
