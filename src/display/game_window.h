#pragma once

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/System/Clock.hpp>
#include <SFML/System/Vector2.hpp>
#include <SFML/Window/Context.hpp>
#include <optional>

// What the run loop acts on. Every other kind of window event (resize, focus,
// keys, mouse moves, ...) passes through the queue as Other, except SFML's
// MouseWheelMoved, its second report of a notch, which is dropped.
enum class WindowEventKind { Close, Wheel, ButtonPress, ButtonRelease, Other };

struct WindowEvent {
  WindowEventKind kind = WindowEventKind::Other;
  int delta = 0;  // Wheel only: signed whole notches, positive forward.
};

// The program's one window object. It lives for the whole program; each run
// puts an on-screen window up with Open() and takes it down with Close().
// The SFML window is made on the first Open(), so a window object that is
// never opened needs no display at all (the headless driver relies on it).
class GameWindow {
 public:
  static constexpr unsigned kWidth = 600;
  static constexpr unsigned kHeight = 600;
  static constexpr int kQueueCapacity = 1024;

  GameWindow() = default;
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  // Creates the on-screen window centred on the desktop, restarts the frame
  // clock and sets FrameTime to 0. The event queue and MousePosition stay.
  void Open();
  bool IsOpen() const;
  // Takes the on-screen window down at once; queued events stay queued.
  void Close();

  // Seconds between the two most recent presentations; 0 after Open().
  float FrameTime() const { return frameTime_; }
  // Sets FrameTime from the frame clock, restarts it, shows the back buffer.
  void Present();
  // For a driver that steps the physics with no window: FrameTime := t.
  void SetFrameTime(float t) { frameTime_ = t; }

  // Oldest pending event; fetches the system's messages first when the queue
  // is empty and the window is open. False when nothing is pending.
  bool PollEvent(WindowEvent& event);
  // Latest cursor position over the client area, set as mouse moves are
  // fetched (not when their events are taken from the queue).
  sf::Vector2i MousePosition() const { return mousePosition_; }

  // The SFML window to clear and draw on; only valid after the first Open().
  sf::RenderWindow& Target() { return *window_; }
  // glMultiDrawArrays (OpenGL 1.4) of the open window's drawing context, as
  // SFML's context found it when Open() made the window; null where the
  // context has none. Windows' opengl32 exports only OpenGL 1.1, so the
  // function comes from the driver through the context, never from linking.
  sf::GlFunctionPointer MultiDrawArrays() const { return multiDrawArrays_; }

 private:
  void Fetch();
  void Push(const WindowEvent& event);

  std::optional<sf::RenderWindow> window_;
  sf::GlFunctionPointer multiDrawArrays_ = nullptr;
  sf::Clock frameClock_;
  float frameTime_ = 0.0f;
  sf::Vector2i mousePosition_{0, 0};

  // First-in, first-out ring of translated events.
  WindowEvent queue_[kQueueCapacity];
  int queueHead_ = 0;
  int queueSize_ = 0;
};
