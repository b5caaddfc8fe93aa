#pragma once

// The desktop's window, over SFML 2.5: editions/game_window.h includes it
// for every build but the browser's (editions/web/game_window_web.h).
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/System/Clock.hpp>
#include <SFML/Window/Context.hpp>
#include <optional>

#include "display/window_contract.h"
#include "geometry/planet_disc.h"

// The program's one window object. It lives for the whole program; each run
// puts an on-screen window up with Open() and takes it down with Close().
// The SFML window is made on the first Open(), so a window object that is
// never opened needs no display at all. SFML's MouseWheelMoved, its second
// report of a notch, never reaches the queue.
class GameWindow : public WindowShell {
 public:
  // Creates the on-screen window centred on the desktop, restarts the frame
  // clock and sets FrameTime to 0. The event queue and MousePosition stay.
  void Open();
  bool IsOpen() const;
  // Takes the on-screen window down at once; queued events stay queued.
  void Close();

  // FrameTime (FrameClock's): seconds between the two most recent
  // presentations; 0 after Open().
  // Sets FrameTime from the frame clock, restarts it, shows the back buffer.
  void Present();

  // Oldest pending event; fetches the system's messages first when the queue
  // is empty and the window is open. False when nothing is pending.
  bool PollEvent(WindowEvent& event);

  // The SFML window to clear and draw on; only valid after the first Open().
  sf::RenderWindow& Target() { return *window_; }
  // glMultiDrawArrays (OpenGL 1.4) of the open window's drawing context, as
  // SFML's context found it when Open() made the window; null where the
  // context has none. Windows' opengl32 exports only OpenGL 1.1, so the
  // function comes from the driver through the context, never from linking.
  sf::GlFunctionPointer MultiDrawArrays() const { return multiDrawArrays_; }

 private:
  void Fetch();

  std::optional<sf::RenderWindow> window_;
  sf::GlFunctionPointer multiDrawArrays_ = nullptr;
  sf::Clock frameClock_;
};
static_assert(MeetsWindowContract<GameWindow>());

// Draws one disc by itself through the target's current view: SFML's own
// draw of its placed fan, in the disc colour. What DrawFrame does for each
// disc where the context has no glMultiDrawArrays.
void DrawDisc(sf::RenderTarget& target, const PlanetDisc& disc);
