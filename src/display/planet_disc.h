#pragma once

#include <SFML/Graphics/Drawable.hpp>
#include <SFML/Graphics/Transformable.hpp>
#include <SFML/Graphics/Vertex.hpp>

// The drawable of one planet: a filled black 40-gon on a circle about its own
// origin, drawn with its origin at its position. It holds its vertices in place,
// so building, copying and drawing a disc never allocates.
class PlanetDisc : public sf::Drawable, public sf::Transformable {
 public:
  static constexpr int kRimVertices = 40;

  // An empty disc: draws nothing.
  PlanetDisc() = default;
  // Rim vertex i lies at (r cos(i 2pi/40), r sin(i 2pi/40)): vertex 0 on the
  // positive x axis, turning towards positive y (clockwise on screen).
  explicit PlanetDisc(float drawnRadius);

  // Makes this disc anew in place, as PlanetDisc(drawnRadius) would be: the
  // vertices for the radius, at position (0, 0), not turned or scaled.
  void Rebuild(float drawnRadius);

  float DrawnRadius() const { return drawnRadius_; }
  bool IsEmpty() const { return fanSize_ == 0; }
  // Rim vertex i (0..39) in the disc's own coordinates.
  sf::Vector2f RimVertex(int i) const { return fan_[i + 1].position; }

 private:
  void draw(sf::RenderTarget& target, sf::RenderStates states) const override;

  // Triangle fan: the centre, the 40 rim vertices, rim vertex 0 again.
  sf::Vertex fan_[kRimVertices + 2];
  int fanSize_ = 0;
  float drawnRadius_ = 0.0f;
};
