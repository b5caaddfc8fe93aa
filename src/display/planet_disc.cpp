#include "display/planet_disc.h"

#include <SFML/Graphics/RenderTarget.hpp>
#include <cmath>

namespace {
constexpr double kPi = 3.141592653589793;
const sf::Color kDiscColour(0, 0, 0, 255);
}  // namespace

PlanetDisc::PlanetDisc(float drawnRadius) : drawnRadius_(drawnRadius) {
  fan_[0] = sf::Vertex(sf::Vector2f(0.0f, 0.0f), kDiscColour);
  for (int i = 0; i < kRimVertices; ++i) {
    const double angle = i * 2.0 * kPi / kRimVertices;
    const sf::Vector2f rim(static_cast<float>(drawnRadius * std::cos(angle)),
                           static_cast<float>(drawnRadius * std::sin(angle)));
    fan_[i + 1] = sf::Vertex(rim, kDiscColour);
  }
  fan_[kRimVertices + 1] = fan_[1];
  fanSize_ = kRimVertices + 2;
}

void PlanetDisc::draw(sf::RenderTarget& target, sf::RenderStates states) const {
  if (fanSize_ == 0) return;
  states.transform *= getTransform();
  target.draw(fan_, static_cast<std::size_t>(fanSize_), sf::TriangleFan, states);
}
