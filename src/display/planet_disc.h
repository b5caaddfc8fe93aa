#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Drawable.hpp>
#include <SFML/System/Vector2.hpp>

// The drawable of one planet: a filled black 40-gon on a circle about its own
// origin, drawn with its origin at its position. It holds its vertices in place,
// so building, copying and drawing a disc never allocates.
//
// A disc is only ever moved, never turned or scaled, and it is moved on the
// CPU: its vertices are handed to OpenGL already at their place, each
// coordinate one float addition (PlacedFan), with no model transform. So a
// disc drawn by itself and the same disc among a frame's batch (DrawFrame)
// reach the driver as the same numbers in the same state, and OpenGL's
// invariance rules give the same pixels. (A model transform per disc would
// not: the driver rounds its own product of the view and model matrices, and
// softpipe draws a pixel here and there otherwise.)
class PlanetDisc : public sf::Drawable {
 public:
  static constexpr int kRimVertices = 40;
  // Every disc's fill, opaque black.
  static const sf::Color kColour;

  // An empty disc: draws nothing.
  PlanetDisc() = default;
  // Rim vertex i lies at (r cos(i 2pi/40), r sin(i 2pi/40)): vertex 0 on the
  // positive x axis, turning towards positive y (clockwise on screen).
  explicit PlanetDisc(float drawnRadius);

  // Makes this disc anew in place, as PlanetDisc(drawnRadius) would be: the
  // vertices for the radius, at position (0, 0).
  void Rebuild(float drawnRadius);

  // Where the disc's centre is drawn, in view units.
  sf::Vector2f getPosition() const { return position_; }
  void setPosition(sf::Vector2f at) { position_ = at; }
  void setPosition(float x, float y) { position_ = sf::Vector2f(x, y); }
  void move(float dx, float dy) { position_ = sf::Vector2f(position_.x + dx, position_.y + dy); }

  float DrawnRadius() const { return drawnRadius_; }
  bool IsEmpty() const { return fanSize_ == 0; }
  // Rim vertex i (0..39) in the disc's own coordinates.
  sf::Vector2f RimVertex(int i) const { return fan_[i + 1]; }

  // Vertices of the triangle fan that draw() hands to OpenGL: the centre,
  // the 40 rim vertices, rim vertex 0 again.
  static constexpr int kFanVertices = kRimVertices + 2;
  // Writes the fan's vertices moved to the disc's position, each coordinate
  // one float addition; returns how many it wrote: kFanVertices, or 0 for an
  // empty disc.
  int PlacedFan(sf::Vector2f* out) const;

 private:
  void draw(sf::RenderTarget& target, sf::RenderStates states) const override;

  // Triangle fan about the origin: the centre, the 40 rim vertices, rim
  // vertex 0 again.
  sf::Vector2f fan_[kFanVertices];
  int fanSize_ = 0;
  sf::Vector2f position_{0.0f, 0.0f};
  float drawnRadius_ = 0.0f;
};
