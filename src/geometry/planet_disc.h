#pragma once

#include "geometry/vector2.h"

// The drawable of one planet: a filled black 40-gon on a circle about its own
// origin, drawn with its origin at its position. It holds its vertices in place,
// so building, copying and drawing a disc never allocates.
//
// It is plain geometry, the same in every edition, and needs no display
// library: the planet table holds it, and each edition's display draws it
// (display/frame.h) from its placed fan, in the disc colour of look.h.
//
// A disc is only ever moved, never turned or scaled, and it is moved on the
// CPU: its vertices are handed to OpenGL already at their place, each
// coordinate one float addition (PlacedFan), with no model transform. So a
// disc drawn by itself and the same disc among a frame's batch (DrawFrame)
// reach the driver as the same numbers in the same state, and OpenGL's
// invariance rules give the same pixels. (A model transform per disc would
// not: the driver rounds its own product of the view and model matrices, and
// softpipe draws a pixel here and there otherwise.)
class PlanetDisc {
 public:
  static constexpr int kRimVertices = 40;

  // An empty disc: draws nothing.
  PlanetDisc() = default;
  // Rim vertex i lies at (r cos(i 2pi/40), r sin(i 2pi/40)): vertex 0 on the
  // positive x axis, turning towards positive y (clockwise on screen).
  explicit PlanetDisc(float drawnRadius);

  // Makes this disc anew in place, as PlanetDisc(drawnRadius) would be: the
  // vertices for the radius, at position (0, 0).
  void Rebuild(float drawnRadius);

  // Where the disc's centre is drawn, in view units.
  Vector2f getPosition() const { return position_; }
  void setPosition(Vector2f at) { position_ = at; }
  void setPosition(float x, float y) { position_ = Vector2f(x, y); }
  void move(float dx, float dy) { position_ = Vector2f(position_.x + dx, position_.y + dy); }

  float DrawnRadius() const { return drawnRadius_; }
  bool IsEmpty() const { return fanSize_ == 0; }
  // Rim vertex i (0..39) in the disc's own coordinates.
  Vector2f RimVertex(int i) const { return fan_[i + 1]; }

  // Vertices of the triangle fan that the display hands to OpenGL: the centre,
  // the 40 rim vertices, rim vertex 0 again.
  static constexpr int kFanVertices = kRimVertices + 2;
  // Writes the fan's vertices moved to the disc's position, each coordinate
  // one float addition; returns how many it wrote: kFanVertices, or 0 for an
  // empty disc.
  int PlacedFan(Vector2f* out) const;

 private:
  // Triangle fan about the origin: the centre, the 40 rim vertices, rim
  // vertex 0 again.
  Vector2f fan_[kFanVertices];
  int fanSize_ = 0;
  Vector2f position_{0.0f, 0.0f};
  float drawnRadius_ = 0.0f;
};
