#include "display/frame.h"

#include <SFML/Graphics/View.hpp>
#include <algorithm>
#include <cmath>

namespace {
const sf::Color kStartGrey(100, 100, 100, 255);
const sf::Color kBackground(255, 255, 255, 255);
}  // namespace

void OpenRunWindow(GameWindow& window, CameraView& view) {
  window.Open();
  const float left = 0.0f, top = 0.0f;
  const float right = static_cast<float>(GameWindow::kWidth),
              bottom = static_cast<float>(GameWindow::kHeight);
  view.center = sf::Vector2f((left + right) * 0.5f, (top + bottom) * 0.5f);
  view.halfSize = sf::Vector2f((right - left) * 0.5f, (bottom - top) * 0.5f);
  // SFML copies a view when it is set, so DrawFrame hands it over every frame.
}

void BuildPlanetDisc(PlanetTable& table, int slot, float displayScale) {
  table.discs[slot].Rebuild(table.radii[slot] * displayScale);
}

void PresentStartFrames(GameWindow& window) {
  window.Target().clear(kStartGrey);
  window.Present();
  window.Target().clear(kStartGrey);
  window.Present();
}

void DrawFrame(GameWindow& window, const CameraView& view, const PlanetTable& table) {
  sf::RenderWindow& target = window.Target();
  target.clear(kBackground);
  target.setView(sf::View(view.center, view.halfSize * 2.0f));
  // A disc wholly outside the visible rectangle covers no pixel, so it is not
  // handed to the driver at all: under a software renderer every draw costs
  // about a microsecond, seen or not. The margin, eight pixels and 1 %, is
  // far more than the rounding of the view's transform; a disc whose place
  // is not a number fails no test and is drawn as before.
  const sf::Vector2u size = target.getSize();
  const float halfX = std::fabs(view.halfSize.x), halfY = std::fabs(view.halfSize.y);
  const float marginX = halfX * (0.01f + 16.0f / static_cast<float>(std::max(size.x, 1u)));
  const float marginY = halfY * (0.01f + 16.0f / static_cast<float>(std::max(size.y, 1u)));
  const float left = view.center.x - halfX - marginX, right = view.center.x + halfX + marginX;
  const float top = view.center.y - halfY - marginY, bottom = view.center.y + halfY + marginY;
  for (int i = 0; i < table.count; ++i) {
    const PlanetDisc& disc = table.discs[i];
    const sf::Vector2f at = disc.getPosition();
    const float r = disc.DrawnRadius();
    if (at.x + r < left || at.x - r > right || at.y + r < top || at.y - r > bottom) continue;
    target.draw(disc);
  }
  window.Present();
}

bool PollEvent(GameWindow& window, WindowEvent& event) { return window.PollEvent(event); }

void CloseWindow(GameWindow& window) { window.Close(); }
