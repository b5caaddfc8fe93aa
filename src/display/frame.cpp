#include "display/frame.h"

#include <SFML/Graphics/View.hpp>
#include <SFML/OpenGL.hpp>
#include <algorithm>
#include <cmath>

#include "display/look.h"

namespace {
sf::Color Colour(Rgba c) { return sf::Color(c.r, c.g, c.b, c.a); }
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
  window.Target().clear(Colour(kStartGrey));
  window.Present();
  window.Target().clear(Colour(kStartGrey));
  window.Present();
}

namespace {

// The rectangle beyond which a disc covers no pixel of the view. A disc
// wholly outside it is not handed to the driver at all: under a software
// renderer every disc costs about a microsecond, seen or not. The margin,
// eight pixels and 1 %, is far more than the rounding of the view's
// transform; a disc whose place is not a number fails no test and is drawn
// as before.
struct InView {
  float left, right, top, bottom;
  InView(const CameraView& view, sf::Vector2u size) {
    const float halfX = std::fabs(view.halfSize.x), halfY = std::fabs(view.halfSize.y);
    const float marginX = halfX * (0.01f + 16.0f / static_cast<float>(std::max(size.x, 1u)));
    const float marginY = halfY * (0.01f + 16.0f / static_cast<float>(std::max(size.y, 1u)));
    left = view.center.x - halfX - marginX;
    right = view.center.x + halfX + marginX;
    top = view.center.y - halfY - marginY;
    bottom = view.center.y + halfY + marginY;
  }
  bool Misses(const PlanetDisc& disc) const {
    const sf::Vector2f at = disc.getPosition();
    const float r = disc.DrawnRadius();
    return at.x + r < left || at.x - r > right || at.y + r < top || at.y - r > bottom;
  }
};

void DrawOneByOne(sf::RenderWindow& target, const InView& seen, const PlanetTable& table) {
  for (int i = 0; i < table.count; ++i)
    if (!seen.Misses(table.discs[i])) target.draw(table.discs[i]);
}

using MultiDrawArraysFunction = void(APIENTRY*)(GLenum mode, const GLint* first, const GLsizei* count,
                                                GLsizei drawcount);
static_assert(sizeof(GLint) == sizeof(int) && sizeof(GLsizei) == sizeof(int), "the batch's counts are GL's");
static_assert(sizeof(sf::Vector2f) == 2 * sizeof(GLfloat), "the batch's vertices are pairs of GL floats");

// The fans of the discs in view, moved to their places on the CPU, in slot
// order, drawn by one glMultiDrawArrays through the same view, colour and
// blending as SFML's own draw of each disc: a later fan still covers an
// earlier one, and the pixels are those of the discs drawn one by one.
void DrawInOneCall(sf::RenderWindow& target, const sf::View& view, const InView& seen,
                   const PlanetTable& table, DiscBatch& batch, MultiDrawArraysFunction multiDrawArrays) {
  int fans = 0, used = 0;
  for (int i = 0; i < table.count; ++i) {
    const PlanetDisc& disc = table.discs[i];
    if (seen.Misses(disc)) continue;
    const int size = disc.PlacedFan(batch.vertices + used);
    if (size == 0) continue;
    batch.first[fans] = used;
    batch.sizes[fans] = size;
    used += size;
    ++fans;
  }
  if (fans == 0) return;

  // SFML keeps what it believes of the GL state in a cache of its own. Its
  // way of letting other OpenGL code in between its draws: resetGLStates
  // before, which puts its default states in place (alpha blending, no
  // texture, texture unit 0, no model transform), and again after, which
  // makes its cache true again. (Saving and restoring with pushGLStates and
  // popGLStates is not enough: on a frame before SFML's first draw of the
  // context, popGLStates puts back OpenGL's defaults, vertex arrays off,
  // while the cache says they are on, and SFML's next draws show nothing.)
  target.resetGLStates();
  // The view as SFML applies it when it draws: its viewport, its transform
  // as the projection, and no model transform.
  const sf::IntRect viewport = target.getViewport(view);
  const int bottom = static_cast<int>(target.getSize().y) - (viewport.top + viewport.height);
  glViewport(viewport.left, bottom, viewport.width, viewport.height);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(view.getTransform().getMatrix());
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // Every disc is one colour: one current colour in place of a colour array.
  const sf::Color colour = PlanetDisc::kColour;
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glColor4ub(colour.r, colour.g, colour.b, colour.a);
  glVertexPointer(2, GL_FLOAT, 0, batch.vertices);
  multiDrawArrays(GL_TRIANGLE_FAN, batch.first, batch.sizes, fans);
  target.resetGLStates();
}

}  // namespace

void DrawDiscs(DiscDrawing how, GameWindow& window, const CameraView& view, const PlanetTable& table,
               DiscBatch& batch) {
  sf::RenderWindow& target = window.Target();
  const sf::View sfView(view.center, view.halfSize * 2.0f);
  target.setView(sfView);
  const InView seen(view, target.getSize());
  const auto multiDrawArrays = reinterpret_cast<MultiDrawArraysFunction>(window.MultiDrawArrays());
  if (how == DiscDrawing::OneCall && multiDrawArrays != nullptr) {
    DrawInOneCall(target, sfView, seen, table, batch, multiDrawArrays);
  } else {
    DrawOneByOne(target, seen, table);
  }
}

void DrawFrameAs(DiscDrawing how, GameWindow& window, const CameraView& view, const PlanetTable& table,
                 DiscBatch& batch) {
  window.Target().clear(Colour(kBackground));
  DrawDiscs(how, window, view, table, batch);
  window.Present();
}

void DrawFrame(GameWindow& window, const CameraView& view, const PlanetTable& table, DiscBatch& batch) {
  DrawFrameAs(DiscDrawing::OneCall, window, view, table, batch);
}

bool PollEvent(GameWindow& window, WindowEvent& event) { return window.PollEvent(event); }

void CloseWindow(GameWindow& window) { window.Close(); }
