#include "display/planet_disc.h"

#include <SFML/Graphics/RenderTarget.hpp>
#include <cmath>

namespace {
constexpr double kPi = 3.141592653589793;
const sf::Color kDiscColour(0, 0, 0, 255);

// cos and sin of the rim angles i * 2 pi / 40, worked out once: a merge
// rebuilds a disc, and a frame can hold hundreds of merges.
struct UnitRim {
  double cosine[PlanetDisc::kRimVertices];
  double sine[PlanetDisc::kRimVertices];
  UnitRim() {
    for (int i = 0; i < PlanetDisc::kRimVertices; ++i) {
      const double angle = i * 2.0 * kPi / PlanetDisc::kRimVertices;
      cosine[i] = std::cos(angle);
      sine[i] = std::sin(angle);
    }
  }
};
const UnitRim& TheUnitRim() {
  static const UnitRim rim;
  return rim;
}
}  // namespace

PlanetDisc::PlanetDisc(float drawnRadius) { Rebuild(drawnRadius); }

void PlanetDisc::Rebuild(float drawnRadius) {
  const UnitRim& unit = TheUnitRim();
  drawnRadius_ = drawnRadius;
  // Field by field: a merge rebuilds a disc, and this keeps it cheap.
  fan_[0].position = sf::Vector2f(0.0f, 0.0f);
  fan_[0].color = kDiscColour;
  fan_[0].texCoords = sf::Vector2f(0.0f, 0.0f);
  for (int i = 0; i < kRimVertices; ++i) {
    sf::Vertex& rim = fan_[i + 1];
    rim.position.x = static_cast<float>(drawnRadius * unit.cosine[i]);
    rim.position.y = static_cast<float>(drawnRadius * unit.sine[i]);
    rim.color = kDiscColour;
    rim.texCoords = sf::Vector2f(0.0f, 0.0f);
  }
  fan_[kRimVertices + 1] = fan_[1];
  fanSize_ = kRimVertices + 2;
  setPosition(0.0f, 0.0f);
  setRotation(0.0f);
  setScale(1.0f, 1.0f);
  setOrigin(0.0f, 0.0f);
}

void PlanetDisc::draw(sf::RenderTarget& target, sf::RenderStates states) const {
  if (fanSize_ == 0) return;
  states.transform *= getTransform();
  target.draw(fan_, static_cast<std::size_t>(fanSize_), sf::TriangleFan, states);
}
