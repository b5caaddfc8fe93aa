#include <SFML/Graphics/Vertex.hpp>
#include <SFML/Graphics/View.hpp>
#include <SFML/OpenGL.hpp>
#include <algorithm>
#include <cmath>

#include "display/frame.h"
#include "display/in_view.h"
#include "display/look.h"
#include "editions/desktop/game_window_desktop.h"

namespace {
sf::Color Colour(Rgba c) { return sf::Color(c.r, c.g, c.b, c.a); }
sf::Vector2f ToSfml(Vector2f v) { return sf::Vector2f(v.x, v.y); }
}  // namespace

void OpenRunWindow(GameWindow& window, CameraView& view) {
  window.Open();
  ResetView(view);
  // SFML copies a view when it is set, so DrawFrame hands it over every frame.
}

void PresentStartFrames(GameWindow& window) {
  window.Target().clear(Colour(kStartGrey));
  window.Present();
  window.Target().clear(Colour(kStartGrey));
  window.Present();
}

namespace {

void DrawOneByOne(sf::RenderWindow& target, const InView& seen, const PlanetTable& table) {
  for (int i = 0; i < table.count; ++i)
    if (!seen.Misses(table.discs[i])) DrawDisc(target, table.discs[i]);
}

using MultiDrawArraysFunction = void(APIENTRY*)(GLenum mode, const GLint* first, const GLsizei* count,
                                                GLsizei drawcount);
static_assert(sizeof(GLint) == sizeof(int) && sizeof(GLsizei) == sizeof(int), "the batch's counts are GL's");
static_assert(sizeof(Vector2f) == 2 * sizeof(GLfloat), "the batch's vertices are pairs of GL floats");

// The fans of the discs in view, moved to their places on the CPU, in slot
// order, drawn by one glMultiDrawArrays through the same view, colour and
// blending as SFML's own draw of each disc: a later fan still covers an
// earlier one, and the pixels are those of the discs drawn one by one.
void DrawInOneCall(sf::RenderWindow& target, const sf::View& view, const InView& seen,
                   const PlanetTable& table, DiscBatch& batch, MultiDrawArraysFunction multiDrawArrays) {
  int used = 0;
  const int fans = GatherPlacedFans(seen, table, batch, used);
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
  const sf::Color colour = Colour(kDiscColour);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glColor4ub(colour.r, colour.g, colour.b, colour.a);
  glVertexPointer(2, GL_FLOAT, 0, batch.vertices);
  multiDrawArrays(GL_TRIANGLE_FAN, batch.first, batch.sizes, fans);
  target.resetGLStates();
}

}  // namespace

void DrawDisc(sf::RenderTarget& target, const PlanetDisc& disc) {
  Vector2f placed[PlanetDisc::kFanVertices];
  const int size = disc.PlacedFan(placed);
  if (size == 0) return;
  const sf::Color colour = Colour(kDiscColour);
  sf::Vertex vertices[PlanetDisc::kFanVertices];
  for (int k = 0; k < size; ++k) vertices[k] = sf::Vertex(ToSfml(placed[k]), colour);
  target.draw(vertices, static_cast<std::size_t>(size), sf::TriangleFan);
}

void DrawDiscs(DiscDrawing how, GameWindow& window, const CameraView& view, const PlanetTable& table,
               DiscBatch& batch) {
  sf::RenderWindow& target = window.Target();
  const sf::View sfView(ToSfml(view.center), ToSfml(view.halfSize) * 2.0f);
  target.setView(sfView);
  const InView seen(view, target.getSize().x, target.getSize().y);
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
