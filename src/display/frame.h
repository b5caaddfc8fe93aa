#pragma once

#include <SFML/System/Vector2.hpp>

#include "display/game_window.h"
#include "simulation/planet_table.h"

// The one 2-D view. The visible rectangle is center +- halfSize, y downward,
// mapped onto the whole client area at its current size by every draw. The two
// half-sizes are always equal; a negative half-size mirrors the picture.
struct CameraView {
  // The window's own area at creation, (0, 0)-(kWidth, kHeight).
  sf::Vector2f center{GameWindow::kWidth / 2.0f, GameWindow::kHeight / 2.0f};
  sf::Vector2f halfSize{GameWindow::kWidth / 2.0f, GameWindow::kHeight / 2.0f};
};

// Puts the run's window up, resets the view to (0, 0)-(600, 600).
void OpenRunWindow(GameWindow& window, CameraView& view);
// Replaces the slot's disc whole: drawn radius radii[slot] * displayScale,
// at position (0, 0) until the move pass places it.
void BuildPlanetDisc(PlanetTable& table, int slot, float displayScale);
// Grey, present, grey, present: the second sets the first frame's FrameTime.
void PresentStartFrames(GameWindow& window);
// White, the live discs in slot order through the view, present.
void DrawFrame(GameWindow& window, const CameraView& view, const PlanetTable& table);
bool PollEvent(GameWindow& window, WindowEvent& event);
void CloseWindow(GameWindow& window);
