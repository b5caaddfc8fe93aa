/*
 * Finds windows on an X display by title, grabs their pixels, and sends them pointer, button,
 * resize and close requests. The waits for a window poll FindWindow through WaitUntil. Capture
 * uses ClientArea to pick the window that holds the picture and copies it to packed RGB, which
 * FindDiscBlobs and CountDisc then measure. The calls that act on a window or the pointer end with
 * XSync, so the server has processed the request when they return; the program under test may
 * still need time to react.
 */
#include "support/x11_harness.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {
Display* D(void* display) { return static_cast<Display*>(display); }

// Windows come and go while the tests look at them: a request about one that
// has just been destroyed fails with BadWindow, which is not a test failure.
// (Xlib's default handler would end the test process.)
int IgnoreXError(Display*, XErrorEvent*) { return 0; }
}  // namespace

void SleepSeconds(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// The condition is tested before the clock, so it runs at least once even with zero seconds, and a
// change during the last sleep still counts.
bool WaitUntil(const std::function<bool()>& done, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    SleepSeconds(0.01);
  }
  return true;
}

void Image::SavePpm(const std::string& path) const {
  // Binary mode matters because the pixel bytes after the text header may include the value of a
  // line end.
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return;
  std::fprintf(file, "P6\n%d %d\n255\n", width, height);
  std::fwrite(rgb.data(), 1, rgb.size(), file);
  std::fclose(file);
}

// Scans row by row and flood-fills from each unseen disc pixel, using an explicit stack instead of
// recursion so that a large disc cannot exhaust the call stack. Only the four side neighbours join
// a blob: discs that overlap count as one, while pixels that touch just at a corner stay apart.
std::vector<Blob> FindDiscBlobs(const Image& image) {
  std::vector<Blob> blobs;
  std::vector<char> seen(static_cast<std::size_t>(image.width) * image.height, 0);
  std::vector<int> stack;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const int start = y * image.width + x;
      if (seen[start] || !image.IsDisc(x, y)) continue;
      Blob blob;
      blob.left = blob.right = x;
      blob.top = blob.bottom = y;
      double sx = 0, sy = 0;
      seen[start] = 1;
      stack.push_back(start);
      while (!stack.empty()) {
        const int at = stack.back();
        stack.pop_back();
        const int px = at % image.width, py = at / image.width;
        ++blob.area;
        sx += px + 0.5;
        sy += py + 0.5;
        blob.left = std::min(blob.left, px);
        blob.right = std::max(blob.right, px);
        blob.top = std::min(blob.top, py);
        blob.bottom = std::max(blob.bottom, py);
        const int next[4][2] = {{px - 1, py}, {px + 1, py}, {px, py - 1}, {px, py + 1}};
        for (const auto& n : next) {
          if (n[0] < 0 || n[1] < 0 || n[0] >= image.width || n[1] >= image.height) continue;
          const int index = n[1] * image.width + n[0];
          if (seen[index] || !image.IsDisc(n[0], n[1])) continue;
          // Marked when pushed, not when popped; otherwise a pixel reached from two neighbours
          // would be stacked twice and counted twice in the area.
          seen[index] = 1;
          stack.push_back(index);
        }
      }
      // The sums use pixel centres, so a blob covering columns 0 and 1 equally has its centre at x
      // = 1.0, the edge between them. The area is at least 1 here, since the start pixel is
      // counted.
      blob.x = sx / blob.area;
      blob.y = sy / blob.area;
      blobs.push_back(blob);
    }
  }
  return blobs;
}

int CountDisc(const Image& image) {
  int black = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) black += image.IsDisc(x, y);
  return black;
}

// A null name makes Xlib use the DISPLAY variable, and display_ is null if the connection fails.
// The error handler applies to the whole process, not just to this connection.
XServer::XServer() : display_(XOpenDisplay(nullptr)) { XSetErrorHandler(IgnoreXError); }

XServer::~XServer() {
  if (display_) XCloseDisplay(D(display_));
}

std::string XServer::Title(unsigned long window) {
  char* name = nullptr;
  std::string title;
  if (XFetchName(D(display_), window, &name) && name) {
    title = name;
    XFree(name);
  }
  return title;
}

// Looks only at direct children of the root window and compares the whole title. Returns 0 when
// nothing matches, which is never a valid window id.
unsigned long XServer::FindWindow(const std::string& title) {
  Display* d = D(display_);
  Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
  unsigned int count = 0;
  unsigned long found = 0;
  if (!XQueryTree(d, root, &root, &parent, &children, &count)) return 0;
  for (unsigned int i = 0; i < count && !found; ++i) {
    XWindowAttributes attributes{};
    // A window may vanish between the tree query and this call; the request then fails, and the
    // window is skipped like one that is not on screen.
    if (!XGetWindowAttributes(d, children[i], &attributes) || attributes.map_state != IsViewable) continue;
    if (Title(children[i]) == title) found = children[i];
  }
  if (children) XFree(children);
  return found;
}

unsigned long XServer::WaitForWindow(const std::string& title, double seconds) {
  unsigned long window = 0;
  // The condition stores each result in window, so the id that ended the wait is the one returned,
  // and a timeout leaves 0.
  WaitUntil([&] { return (window = FindWindow(title)) != 0; }, seconds);
  return window;
}

bool XServer::WaitUntilGone(const std::string& title, double seconds) {
  return WaitUntil([&] { return FindWindow(title) == 0; }, seconds);
}

// Picks the viewable direct child with the largest area, or the window itself when it has none.
// With a 600 by 600 canvas and a 600 by 20 bar as children, 360000 beats 12000 and the canvas is
// chosen.
unsigned long XServer::ClientArea(unsigned long window) {
  Display* d = D(display_);
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(d, window, &root, &parent, &children, &count)) return window;
  unsigned long largest = window;
  long largestArea = 0;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(d, children[i], &attributes) || attributes.map_state != IsViewable) continue;
    const long area = static_cast<long>(attributes.width) * attributes.height;
    if (area > largestArea) largest = children[i], largestArea = area;
  }
  if (children) XFree(children);
  return largest;
}

Image XServer::Capture(unsigned long top) {
  Display* d = D(display_);
  XSync(d, False);
  const unsigned long window = ClientArea(top);
  const Point size = ClientSize(window);
  Image image;
  XImage* raw = XGetImage(d, window, 0, 0, static_cast<unsigned>(size.x), static_cast<unsigned>(size.y),
                          AllPlanes, ZPixmap);
  if (!raw) return image;
  image.width = size.x;
  image.height = size.y;
  image.rgb.resize(static_cast<std::size_t>(size.x) * size.y * 3);
  for (int y = 0; y < size.y; ++y) {
    for (int x = 0; x < size.x; ++x) {
      const unsigned long pixel = XGetPixel(raw, x, y);
      // Rows are packed from the top with three bytes a pixel and no padding: at width 600, pixel
      // (2, 1) starts at (600 + 2) * 3 = 1806.
      unsigned char* out = &image.rgb[(static_cast<std::size_t>(y) * size.x + x) * 3];
      // The fixed shifts rely on a visual with masks 0xff0000, 0xff00 and 0xff; there the pixel
      // 0x336699 becomes 0x33, 0x66, 0x99.
      out[0] = static_cast<unsigned char>((pixel & raw->red_mask) >> 16);
      out[1] = static_cast<unsigned char>((pixel & raw->green_mask) >> 8);
      out[2] = static_cast<unsigned char>(pixel & raw->blue_mask);
    }
  }
  XDestroyImage(raw);
  return image;
}

// Gives the top left corner of the client area in root coordinates, the ones MovePointer takes.
// With the origin at (100, 50), client point (10, 20) is reached by MovePointer(110, 70).
Point XServer::ClientOrigin(unsigned long top) {
  Display* d = D(display_);
  const unsigned long window = ClientArea(top);
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child);
  return {x, y};
}

Point XServer::ClientSize(unsigned long top) {
  const unsigned long window = ClientArea(top);
  XWindowAttributes attributes{};
  XGetWindowAttributes(D(display_), window, &attributes);
  return {attributes.width, attributes.height};
}

// Asks the program to close its window, as a window manager does for the close button. The window
// stays until the program acts on the message, so a caller has to wait for it to go.
void XServer::SendCloseRequest(unsigned long window) {
  Display* d = D(display_);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window.
  XSendEvent(d, window, False, NoEventMask, &event);
  XSync(d, False);
}

void XServer::Resize(unsigned long window, int width, int height) {
  XResizeWindow(D(display_), window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(D(display_), False);
}

void XServer::MovePointer(int rootX, int rootY) {
  XTestFakeMotionEvent(D(display_), -1, rootX, rootY, CurrentTime);
  XSync(D(display_), False);
}

// Sends just a press or just a release, at the pointer's current place, so a click takes
// MovePointer and then two calls.
void XServer::Button(int button, bool down) {
  XTestFakeButtonEvent(D(display_), static_cast<unsigned>(button), down ? True : False, CurrentTime);
  XSync(D(display_), False);
}

void XServer::Sync() { XSync(D(display_), False); }
