#pragma once

#include "geometry/planet_disc.h"
#include "geometry/vector2.h"
#include "simulation/frame_clock.h"

// The table's bond to the display is these declarations: a planet holds the
// window as the FrameClock it reads; the discs are plain geometry
// (geometry/planet_disc.h, no display library), which the merge and move
// passes rebuild and move. Drawing them is each edition's own
// (display/frame.h).

// The table's capacity, and so the most planets the dialogue takes: every
// array of planets is sized by it, and every count that comes in (the
// dialogue's, tarvennix-sim's input, the benchmarks') is checked against it,
// so that raising the limit is this one change.
constexpr int kMaxPlanets = 1000;

// One simulated body. Positions are in view units, velocities in view units
// per second; mass has no unit and starts at 1.
struct MiniPlanet {
  Vector2f position;                   // x, y; handed whole to the disc
  const FrameClock* window = nullptr;  // the window, not owned; its FrameTime drives the motion
  float vx = 0.0f;                     // written only through SetVelocity
  float vy = 0.0f;
  float mass = 0.0f;

  void SetVelocity(float newVx, float newVy) {
    vx = newVx;
    vy = newVy;
  }
  void BindWindow(const FrameClock& target) { window = &target; }
};

// The one store of every planet, with three parallel columns indexed by slot.
// Slots 0..count-1 are live; the slots above keep whatever was last left in
// them and nothing reads them. During a run 1 <= count <= kMaxPlanets.
struct PlanetTable {
  MiniPlanet planets[kMaxPlanets];
  float radii[kMaxPlanets] = {};  // physical radius, view units
  PlanetDisc discs[kMaxPlanets];
  int count = kMaxPlanets;
};

// Removes slot l (0 <= l < count, count >= 2) by moving the last live planet
// into it, in all three columns. Only that planet changes its slot number.
void RemovePlanet(PlanetTable& table, int l);
// The same for the planet and its radius, leaving the discs alone; the slot
// the planet came from, or -1 when l was the last.
int RemovePlanetRecord(PlanetTable& table, int l);
// Replaces the slot's disc whole: drawn radius radii[slot] * displayScale,
// at position (0, 0) until the move pass places it.
void BuildPlanetDisc(PlanetTable& table, int slot, float displayScale);
