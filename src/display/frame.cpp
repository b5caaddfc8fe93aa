#include "display/frame.h"

#include <SFML/Graphics/View.hpp>

namespace {
const sf::Color kStartGrey(100, 100, 100, 255);
const sf::Color kBackground(255, 255, 255, 255);
}  // namespace

void OpenRunWindow(GameWindow& window, CameraView& view) {
  window.Open();
  const float left = 0.0f, top = 0.0f, right = 600.0f, bottom = 600.0f;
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
  for (int i = 0; i < table.count; ++i) target.draw(table.discs[i]);
  window.Present();
}

bool PollEvent(GameWindow& window, WindowEvent& event) { return window.PollEvent(event); }

void CloseWindow(GameWindow& window) { window.Close(); }
