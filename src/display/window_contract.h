#pragma once

#include <type_traits>

#include "display/window_event.h"
#include "geometry/vector2.h"
#include "simulation/frame_clock.h"

// What the program asks of its one window object, GameWindow, in every
// edition. Each edition defines the class over its own system (the
// desktop's over SFML in editions/desktop, the browser's over the page's
// canvas and WebGL in editions/web) on WindowShell, and checks it against
// MeetsWindowContract where it declares it. The run loop, the frames and
// the camera controls use nothing else of it; editions/game_window.h picks
// the edition that the build makes.
//
// The calls:
// - void Open(): puts the window up, restarts the frame clock and sets
//   FrameTime to 0. The event queue and MousePosition stay.
// - bool IsOpen() const.
// - void Close(): takes the window down at once; queued events stay queued.
// - void Present(): sets FrameTime (FrameClock's: seconds between the two
//   most recent presentations) from the frame clock, restarts it and shows
//   what was drawn.
// - bool PollEvent(WindowEvent&): the oldest pending event; fetches the
//   system's messages first when the queue is empty and the window is open.
//   False when nothing is pending.
// - Vector2i MousePosition() const: WindowShell's.

// What every edition's window holds the same way: the client area's size,
// the cursor's last position and the queue of translated events; and it is
// never copied.
class WindowShell : public FrameClock {
 public:
  // The client area, in the units positions come in: a run starts with
  // its view on (0, 0)-(kWidth, kHeight).
  static constexpr unsigned kWidth = 600;
  static constexpr unsigned kHeight = 600;

  WindowShell() = default;
  WindowShell(const WindowShell&) = delete;
  WindowShell& operator=(const WindowShell&) = delete;

  // Latest cursor position over the client area, set as mouse moves are
  // fetched (not when their events are taken from the queue).
  Vector2i MousePosition() const { return mousePosition_; }

 protected:
  Vector2i mousePosition_{0, 0};
  WindowEventQueue queue_;  // translated events, oldest first
};

// True, at compile time, for a window class with the calls above; an
// edition whose window lacks one, or has it with another signature, does
// not build.
template <class Window>
constexpr bool MeetsWindowContract() {
  static_assert(std::is_base_of_v<WindowShell, Window>, "the window derives from WindowShell");
  static_assert(std::is_default_constructible_v<Window> && !std::is_copy_constructible_v<Window>,
                "the window is made once, with no arguments, and never copied");
  static_assert(std::is_same_v<decltype(&Window::Open), void (Window::*)()>, "void Open()");
  static_assert(std::is_same_v<decltype(&Window::IsOpen), bool (Window::*)() const>, "bool IsOpen() const");
  static_assert(std::is_same_v<decltype(&Window::Close), void (Window::*)()>, "void Close()");
  static_assert(std::is_same_v<decltype(&Window::Present), void (Window::*)()>, "void Present()");
  static_assert(std::is_same_v<decltype(&Window::PollEvent), bool (Window::*)(WindowEvent&)>,
                "bool PollEvent(WindowEvent&)");
  return true;
}

// The edition's window (editions/game_window.h has the whole class).
class GameWindow;
