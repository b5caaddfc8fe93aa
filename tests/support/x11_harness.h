#pragma once

#include <functional>
#include <string>
#include <vector>

#include "display/look.h"

// A picture read back from the X server, 8-bit RGB, top row first.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;

  const unsigned char* At(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
  bool IsColour(int x, int y, Rgba c) const {
    const unsigned char* p = At(x, y);
    return p[0] == c.r && p[1] == c.g && p[2] == c.b;
  }
  // A pixel of a disc, and of the background behind them.
  bool IsDisc(int x, int y) const { return IsColour(x, y, kDiscColour); }
  bool IsBackground(int x, int y) const { return IsColour(x, y, kBackground); }
  void SavePpm(const std::string& path) const;
};

// A connected patch of disc pixels (4-neighbourhood).
struct Blob {
  double x = 0, y = 0;  // centroid, pixel centres at +0.5
  int area = 0;
  int left = 0, top = 0, right = 0, bottom = 0;  // inclusive
};
std::vector<Blob> FindDiscBlobs(const Image& image);
int CountDisc(const Image& image);

struct Point {
  int x = 0, y = 0;
};

// A connection to the X server of DISPLAY, for finding windows, reading them
// back and sending input as a user would: pointer and buttons through XTest,
// the close button as the WM_DELETE_WINDOW message a window manager sends.
class XServer {
 public:
  XServer();
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool Connected() const { return display_ != nullptr; }
  // A viewable top-level window with this title, or 0.
  unsigned long FindWindow(const std::string& title);
  unsigned long WaitForWindow(const std::string& title, double seconds);
  bool WaitUntilGone(const std::string& title, double seconds);

  // The window's client area: the window itself, or, where a frame of the
  // program's own holds it (Wine draws its own title bar when no window
  // manager runs), the largest window inside.
  unsigned long ClientArea(unsigned long window);
  // Of the client area:
  Image Capture(unsigned long window);
  Point ClientOrigin(unsigned long window);  // in root coordinates
  Point ClientSize(unsigned long window);
  std::string Title(unsigned long window);

  void SendCloseRequest(unsigned long window);
  void Resize(unsigned long window, int width, int height);
  // Pointer input through the X server (XTest): the same path a real mouse takes.
  void MovePointer(int rootX, int rootY);
  void Button(int button, bool down);
  void Click(int button) {
    Button(button, true);
    Button(button, false);
  }
  void Sync();

 private:
  void* display_ = nullptr;
};

// Polls `done` every 10 ms until it holds or the time is up.
bool WaitUntil(const std::function<bool()>& done, double seconds);
void SleepSeconds(double seconds);
