// The mouse controls on the real program: pointer and wheel input sent
// through the X server, the pictures before and after read back and compared
// disc by disc.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "run/program_fixture.h"

namespace {

struct Match {
  int tested = 0;
  int matched = 0;
  double medianError = 1e9;
  double areaRatio = 0;  // mean area after / area before, over matched discs
};

// Where each disc of `before` should be in `after`, by the given map, for the
// discs that the map keeps well inside the picture.
Match Compare(const Image& before, const Image& after, const std::function<void(double&, double&)>& map,
              const std::function<bool(const Blob&)>& use) {
  const std::vector<Blob> a = FindDiscBlobs(before), b = FindDiscBlobs(after);
  Match m;
  std::vector<double> errors;
  double areaRatios = 0;
  for (const Blob& disc : a) {
    if (disc.area < 20 || disc.area > 120 || !use(disc)) continue;  // single discs only
    double px = disc.x, py = disc.y;
    map(px, py);
    if (px < 20 || py < 20 || px > after.width - 20 || py > after.height - 20) continue;
    ++m.tested;
    double best = 1e9;
    const Blob* nearest = nullptr;
    for (const Blob& other : b) {
      const double e = std::hypot(other.x - px, other.y - py);
      if (e < best) best = e, nearest = &other;
    }
    if (best < 2.5) {
      ++m.matched;
      errors.push_back(best);
      areaRatios += static_cast<double>(nearest->area) / disc.area;
    }
  }
  if (!errors.empty()) {
    std::nth_element(errors.begin(), errors.begin() + errors.size() / 2, errors.end());
    m.medianError = errors[errors.size() / 2];
    m.areaRatio = areaRatios / m.matched;
  }
  return m;
}

void ExpectSamePictureMapped(const Match& m, double areaRatio) {
  SCOPED_TRACE(::testing::Message() << m.matched << " of " << m.tested << " discs matched, median error "
                                    << m.medianError << " px, area ratio " << m.areaRatio);
  EXPECT_GT(m.tested, 25);
  EXPECT_GT(m.matched, m.tested * 7 / 10);
  EXPECT_LT(m.medianError, 1.25);  // the planets drift a little meanwhile
  EXPECT_NEAR(m.areaRatio, areaRatio, 0.08 * areaRatio);
}

auto AwayFromCentre = [](const Blob& disc) { return std::hypot(disc.x - 300, disc.y - 300) > 80; };
auto Anywhere = [](const Blob&) { return true; };

class CameraProgramTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (HasFatalFailure()) return;
    // Few pulls, no starting speed: the picture is nearly still for seconds.
    // Every planet reseeds the generator, so a layout repeats once a reseed
    // value comes round again; from some clock seeds that happens within a
    // few dozen planets, for every run of that program. Start afresh then.
    for (int attempt = 0; attempt < 6; ++attempt) {
      if (attempt > 0) TearDown();
      Start();
      window_ = StartRun("1000 100 0 2 2\n");
      ASSERT_NE(window_, 0u);
      PointerAt(300, 300);
      const Image first = WaitForPicture(
          x, window_,
          [](const Image& picture) { return ShowsARunsFrame(picture) && SingleDiscs(picture) >= 100; }, 10.0);
      const int singles = SingleDiscs(first);
      if (singles >= 100) return;
      std::printf("start %d: only %d single discs in view\n", attempt + 1, singles);
    }
    FAIL() << "no start with enough discs in view";
  }
  static int SingleDiscs(const Image& picture) {
    int singles = 0;
    for (const Blob& disc : FindDiscBlobs(picture)) singles += disc.area >= 20 && disc.area <= 120;
    return singles;
  }
  void TearDown() override {
    if (!program) return;
    const std::size_t from = program->Output().size();
    if (window_ != 0) x.SendCloseRequest(window_);
    if (program->WaitForOutput(texts::kAgain, 10.0, from)) program->Write("n\n");
    EXPECT_EQ(program->Wait(10.0), 0);
    program.reset();
    window_ = 0;
  }
  // The picture once it shows `before` moved by `map`, as the last input
  // should have it: polled, so that a slow frame only makes it later.
  Image Showing(const Image& before, const std::function<void(double&, double&)>& map,
                const std::function<bool(const Blob&)>& use) {
    return WaitForPicture(x, window_, [&](const Image& picture) {
      const Match m = Compare(before, picture, map, use);
      return m.tested > 25 && m.matched > m.tested * 7 / 10 && m.medianError < 1.25;
    });
  }
};

void Zoom(double factor, double& px, double& py) {
  px = 300 + (px - 300) * factor;
  py = 300 + (py - 300) * factor;
}

TEST_F(CameraProgramTest, EachWheelNotchZoomsAboutTheWindowsCentre) {
  const Image start = x.Capture(window_);
  auto zoomIn = [](double& px, double& py) { Zoom(1.1, px, py); };
  x.Click(4);  // one notch forward: everything 1.1 times as large
  const Image in = Showing(start, zoomIn, AwayFromCentre);
  const Match zoomedIn = Compare(start, in, zoomIn, AwayFromCentre);
  ExpectSamePictureMapped(zoomedIn, 1.21);
  // The same picture, unzoomed, does not fit: the test can tell.
  EXPECT_LT(Compare(
                start, in, [](double&, double&) {}, AwayFromCentre)
                .matched,
            zoomedIn.tested / 2);

  auto zoomOut = [](double& px, double& py) { Zoom(0.9, px, py); };
  x.Click(5);  // one notch back: 0.9 times
  const Image out = Showing(in, zoomOut, AwayFromCentre);
  ExpectSamePictureMapped(Compare(in, out, zoomOut, AwayFromCentre), 0.81);
}

TEST_F(CameraProgramTest, DraggingMovesThePictureWithTheCursor) {
  const Image start = x.Capture(window_);
  auto zoomIn = [](double& px, double& py) { Zoom(1.1, px, py); };
  PointerAt(200, 200);
  x.Button(1, true);
  // The program takes each frame's events at once and the drag starts where
  // the pointer is when the press is taken, so the moves must come after
  // that. A wheel notch behind the press shows when it was taken: the
  // picture is zoomed then.
  x.Click(4);
  const Image pressed = Showing(start, zoomIn, AwayFromCentre);
  // Each step waits until the picture has followed the cursor.
  for (int step = 1; step <= 6; ++step) {
    PointerAt(200 + 10 * step, 200 + 5 * step);
    Showing(
        pressed,
        [step](double& px, double& py) {
          px += 10 * step;
          py += 5 * step;
        },
        Anywhere);
  }
  x.Button(1, false);
  const Image dragged = x.Capture(window_);
  ExpectSamePictureMapped(Compare(
                              pressed, dragged,
                              [](double& px, double& py) {
                                px += 60;
                                py += 30;
                              },
                              Anywhere),
                          1.0);

  // Moving without a button pressed pans nothing. A wheel notch after the
  // move shows when the program has handled both: the picture is then the
  // dragged one zoomed about the centre, not moved.
  PointerAt(400, 400);
  x.Click(4);
  const Image still = Showing(dragged, zoomIn, AwayFromCentre);
  ExpectSamePictureMapped(Compare(dragged, still, zoomIn, AwayFromCentre), 1.21);
}

TEST_F(CameraProgramTest, AResizedWindowShowsTheSameViewSqueezed) {
  SKIP_FOR_THE_WINDOWS_BUILD("under Wine the frame, not the client area, takes the size");
  const Image start = x.Capture(window_);
  x.Resize(window_, 300, 600);
  const Image squeezed = WaitForPicture(x, window_, [&](const Image& picture) {
    const Match m = Compare(
        start, picture, [](double& px, double&) { px *= 0.5; }, Anywhere);
    return picture.width == 300 && m.tested > 25 && m.matched > m.tested * 7 / 10;
  });
  ASSERT_EQ(squeezed.width, 300);
  ASSERT_EQ(squeezed.height, 600);
  ExpectSamePictureMapped(Compare(
                              start, squeezed, [](double& px, double&) { px *= 0.5; }, Anywhere),
                          0.5);
}

}  // namespace
