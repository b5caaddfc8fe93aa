// The two ways DrawFrame hands the discs to OpenGL, one call for all of them
// and one SFML draw each (both leaving out the discs beyond the view), must
// give the picture of every disc drawn by its own SFML draw, pixel for
// pixel, in every kind of view and table. The pictures are read back from
// the window's drawing buffer with glReadPixels, so this test needs a
// display but not X11 itself: it runs in the Linux build, in the Windows
// build under Wine and in the aarch64 build under qemu.
#include <gtest/gtest.h>

#include <SFML/OpenGL.hpp>
#include <cmath>
#include <vector>

#include "display/frame.h"
#include "display/look.h"
#include "display/platform.h"
#include "editions/desktop/game_window_desktop.h"
#include "simulation/gravity_pass.h"
#include "simulation/move_pass.h"
#include "simulation/random.h"
#include "simulation/scatter.h"

namespace {

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
};

int Differing(const Picture& a, const Picture& b) {
  if (a.width != b.width || a.height != b.height) return -1;
  int differing = 0;
  for (std::size_t k = 0; k < a.rgba.size(); k += 4)
    differing += a.rgba[k] != b.rgba[k] || a.rgba[k + 1] != b.rgba[k + 1] || a.rgba[k + 2] != b.rgba[k + 2];
  return differing;
}

// Pixels of the discs' colour.
int DiscPixels(const Picture& p) {
  int disc = 0;
  for (std::size_t k = 0; k < p.rgba.size(); k += 4)
    disc += p.rgba[k] == kDiscColour.r && p.rgba[k + 1] == kDiscColour.g && p.rgba[k + 2] == kDiscColour.b;
  return disc;
}
const sf::Color kWhite(kBackground.r, kBackground.g, kBackground.b, kBackground.a);

class DiscDrawingTest : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    if (DisplayReachable()) OpenRunWindow(window, view);
  }
  void SetUp() override {
    ASSERT_TRUE(window.IsOpen()) << "no display: run under tests/support/with_xvfb.sh";
    table.count = 0;
  }

  void Add(float px, float py, float radius = 3.0f, float scale = 2.0f) {
    const int i = table.count++;
    table.planets[i].position = Vector2f(px, py);
    table.planets[i].BindWindow(window);
    table.radii[i] = radius;
    BuildPlanetDisc(table, i, scale);
  }
  void OnePlanet() { Add(301.25f, 299.5f, 10.0f, 1.0f); }
  // Rows of discs crossing the visible rectangle's edges at every offset from
  // well outside to well inside, two thirds of a unit apart, and a lattice
  // over a wider area.
  void EdgesAndLattice() {
    for (int k = 0; k < 60; ++k) {
      const float d = -20.0f + static_cast<float>(k) * (2.0f / 3.0f);
      const float along = 37.0f * static_cast<float>(k % 16);
      Add(-d, along);
      Add(600.0f + d, 11.0f + along);
      Add(23.0f + along, -d);
      Add(5.0f + along, 600.0f + d);
    }
    for (int gx = -5; gx <= 20; ++gx)
      for (int gy = -5; gy <= 20 && table.count < kMaxPlanets; gy += 2)
        Add(gx * 41.0f + 3.0f, gy * 43.0f + 7.0f);
  }
  // Discs over one another at fractional offsets, some stacked exactly.
  void OverlappingHeap() {
    for (int k = 0; k < 200; ++k) {
      const float a = static_cast<float>(k) * 0.7f;
      Add(300.0f + 4.1f * static_cast<float>(k % 23) * std::cos(a),
          300.0f + 3.3f * static_cast<float>(k % 19) * std::sin(a), 1.0f + static_cast<float>(k % 5), 2.0f);
      if (k % 17 == 0)
        Add(table.planets[table.count - 1].position.x, table.planets[table.count - 1].position.y);
    }
  }
  // What a run of 1000 planets asked shows first: the program's own scatter.
  void ProgramsScatter() {
    SetRandomSeed(7);
    table.count = kMaxPlanets;
    ScatterPlanets(table, RunSettings{1000.0f, 20.0f, 1.0f, 2.0f}, window);
  }
  // Discs whose place is not a number, or is infinite, among ordinary ones:
  // they change no pixel elsewhere, and crash nothing.
  void PlacesNotNumbers() {
    const float nan = std::nanf(""), inf = INFINITY;
    Add(100, 100);
    Add(nan, 200);
    Add(200, nan);
    Add(inf, 300);
    Add(-inf, -inf);
    Add(nan, nan, 10.0f, 10.0f);
    Add(400, 400);
  }

  // The window at this width (600 high), the view, the discs at their planets.
  void Show(Vector2f center, Vector2f halfSize, unsigned width) {
    sf::RenderWindow& target = window.Target();
    if (target.getSize().x != width) {
      target.setSize(sf::Vector2u(width, GameWindow::kHeight));
      for (int k = 0; k < 3; ++k) {  // lets the drawable take its new size
        target.clear();
        window.Present();
        WindowEvent event;
        while (PollEvent(window, event)) {
        }
      }
    }
    view.center = center;
    view.halfSize = halfSize;
    window.SetFrameTime(0.0f);
    MovePass(table);  // places the discs (t = 0 moves nothing)
  }
  // White, then the discs the given way, read back before presenting.
  Picture DrawnAs(DiscDrawing how) {
    window.Target().clear(kWhite);
    DrawDiscs(how, window, view, table, batch);
    return ReadBack();
  }
  // Every live disc, each by its own SFML draw, none left out.
  Picture EveryDiscByItself() {
    sf::RenderWindow& target = window.Target();
    target.clear(kWhite);
    target.setView(sf::View(sf::Vector2f(view.center.x, view.center.y),
                            sf::Vector2f(view.halfSize.x, view.halfSize.y) * 2.0f));
    for (int i = 0; i < table.count; ++i) DrawDisc(target, table.discs[i]);
    return ReadBack();
  }
  Picture ReadBack() {
    sf::RenderWindow& target = window.Target();
    Picture p;
    p.width = static_cast<int>(target.getSize().x);
    p.height = static_cast<int>(target.getSize().y);
    p.rgba.assign(static_cast<std::size_t>(p.width) * p.height * 4, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, p.width, p.height, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
    window.Present();  // so that the window keeps being shown, as a run shows it
    return p;
  }

  static GameWindow window;
  static CameraView view;
  static PlanetTable table;
  static DiscBatch batch;
};
GameWindow DiscDrawingTest::window;
CameraView DiscDrawingTest::view;
PlanetTable DiscDrawingTest::table;
DiscBatch DiscDrawingTest::batch;

TEST_F(DiscDrawingTest, OneCallAndOneByOneGiveEveryDiscsPicture) {
  ASSERT_NE(window.MultiDrawArrays(), nullptr)
      << "the context has no glMultiDrawArrays: one call is not tried";
  const float in20 = 300.0f / std::pow(1.1f, 20.0f);  // twenty notches in, about 6.7 pixels a unit
  struct Case {
    const char* name;
    void (DiscDrawingTest::*fill)();
    Vector2f center, halfSize;
    unsigned width;
    int minBlack;  // the picture shows something: more disc pixels than this
  };
  auto one = &DiscDrawingTest::OnePlanet;
  auto edges = &DiscDrawingTest::EdgesAndLattice;
  auto heap = &DiscDrawingTest::OverlappingHeap;
  auto scatter = &DiscDrawingTest::ProgramsScatter;
  auto odd = &DiscDrawingTest::PlacesNotNumbers;
  const Case cases[] = {
      {"one planet", one, {300, 300}, {300, 300}, 600, 250},
      {"edges and lattice, as opened", edges, {300, 300}, {300, 300}, 600, 20000},
      {"edges and lattice, 20 notches in", edges, {300, 300}, {in20, in20}, 600, 5000},
      {"edges and lattice, 20 notches in on an edge", edges, {600, 13}, {in20, in20}, 600, 20000},
      {"edges and lattice, zoomed out", edges, {300, 300}, {300 / 0.6561f, 300 / 0.6561f}, 600, 10000},
      {"edges and lattice, panned", edges, {123.5f, 456.25f}, {300, 300}, 600, 10000},
      {"edges and lattice, mirrored", edges, {300, 300}, {-300, -300}, 600, 20000},
      {"edges and lattice, 300 x 600 window", edges, {300, 300}, {300, 300}, 300, 10000},
      {"overlapping heap", heap, {300, 300}, {300, 300}, 600, 2000},
      {"overlapping heap, 20 notches in", heap, {300, 300}, {in20, in20}, 600, 50000},
      {"the program's scatter of 1000", scatter, {300, 300}, {300, 300}, 600, 2000},
      {"the program's scatter, zoomed out", scatter, {300, 300}, {300 / 0.59049f, 300 / 0.59049f}, 600, 1000},
      {"places that are not numbers", odd, {300, 300}, {300, 300}, 600, 100},
      {"no disc in view", edges, {5000, 5000}, {300, 300}, 600, -1},
  };
  for (const Case& c : cases) {
    table.count = 0;
    (this->*c.fill)();
    Show(c.center, c.halfSize, c.width);
    const Picture all = EveryDiscByItself();
    ASSERT_EQ(all.width, static_cast<int>(c.width)) << c.name;
    EXPECT_EQ(Differing(DrawnAs(DiscDrawing::OneCall), all), 0) << c.name;
    EXPECT_EQ(Differing(DrawnAs(DiscDrawing::OneByOne), all), 0) << c.name;
    if (c.minBlack >= 0) {
      EXPECT_GT(DiscPixels(all), c.minBlack) << c.name;
    } else {
      EXPECT_EQ(DiscPixels(all), 0) << c.name;
    }
  }
  Show({300, 300}, {300, 300}, GameWindow::kWidth);
}

// The comparison sees what a faulty batch would do: a disc a sixteenth of a
// unit out of place, or one left out.
TEST_F(DiscDrawingTest, ADiscASixteenthOutOfPlaceOrLeftOutShows) {
  const float in20 = 300.0f / std::pow(1.1f, 20.0f);
  EdgesAndLattice();
  Show({300, 300}, {in20, in20}, GameWindow::kWidth);
  const Picture all = EveryDiscByItself();
  int middle = -1;  // a disc near the middle of the view
  for (int i = 0; i < table.count && middle < 0; ++i) {
    const Vector2f p = table.planets[i].position;
    if (std::fabs(p.x - 300.0f) < 30.0f && std::fabs(p.y - 300.0f) < 30.0f) middle = i;
  }
  ASSERT_GE(middle, 0);
  EXPECT_EQ(Differing(DrawnAs(DiscDrawing::OneCall), all), 0);
  table.discs[middle].move(1.0f / 16.0f, 0.0f);
  EXPECT_GT(Differing(DrawnAs(DiscDrawing::OneCall), all), 0);
  table.discs[middle].move(-1.0f / 16.0f, 0.0f);
  const PlanetDisc kept = table.discs[middle];
  table.discs[middle] = PlanetDisc();  // an empty disc draws nothing
  EXPECT_GT(Differing(DrawnAs(DiscDrawing::OneCall), all), 0);
  table.discs[middle] = kept;
}

}  // namespace
