#include "geometry/planet_disc.h"

#include <cmath>

namespace {
constexpr double kPi = 3.141592653589793;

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
  fan_[0] = Vector2f(0.0f, 0.0f);
  for (int i = 0; i < kRimVertices; ++i) {
    fan_[i + 1].x = static_cast<float>(drawnRadius * unit.cosine[i]);
    fan_[i + 1].y = static_cast<float>(drawnRadius * unit.sine[i]);
  }
  fan_[kRimVertices + 1] = fan_[1];
  fanSize_ = kFanVertices;
  position_ = Vector2f(0.0f, 0.0f);
}

int PlanetDisc::PlacedFan(Vector2f* out) const {
  for (int k = 0; k < fanSize_; ++k) {
    out[k].x = fan_[k].x + position_.x;
    out[k].y = fan_[k].y + position_.y;
  }
  return fanSize_;
}
