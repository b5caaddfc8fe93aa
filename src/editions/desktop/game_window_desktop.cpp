#include "editions/desktop/game_window_desktop.h"

#include <SFML/Window/Event.hpp>
#include <SFML/Window/VideoMode.hpp>

#include "display/platform.h"

void GameWindow::Open() {
  if (!window_) window_.emplace();
  if (window_->isOpen()) window_->close();

  // 24-bit depth, 8-bit stencil, no multisampling: disc edges stay hard.
  const sf::ContextSettings context(24, 8, 0);
  window_->create(sf::VideoMode(kWidth, kHeight, 32), "Tarvennix", sf::Style::Resize | sf::Style::Close,
                  context);
  window_->setVerticalSyncEnabled(false);
  window_->setFramerateLimit(0);

  // SFML 2.5 on X11 centres the window vertically by the screen's width;
  // place it in the middle of the desktop ourselves.
  const sf::VideoMode desktop = sf::VideoMode::getDesktopMode();
  window_->setPosition(sf::Vector2i((static_cast<int>(desktop.width) - static_cast<int>(kWidth)) / 2,
                                    (static_cast<int>(desktop.height) - static_cast<int>(kHeight)) / 2));

  // Each window has a context of its own (and on Windows a function's
  // address may differ from one context to the next): look it up anew.
  multiDrawArrays_ = window_->setActive(true) ? sf::Context::getFunction("glMultiDrawArrays") : nullptr;

  frameClock_.restart();
  frameTime_ = 0.0f;
}

bool GameWindow::IsOpen() const { return window_ && window_->isOpen(); }

void GameWindow::Close() {
  if (!window_) return;
  window_->close();
  multiDrawArrays_ = nullptr;
  // The drawing context of a closed window is freed into the heap; give the
  // free pages back, so the program does not sit on them through the
  // dialogue and the next run.
  ReturnFreeHeap();
}

void GameWindow::Present() {
  frameTime_ = frameClock_.restart().asSeconds();
  window_->display();
}

bool GameWindow::PollEvent(WindowEvent& event) {
  if (queue_.Empty() && IsOpen()) Fetch();
  return queue_.Take(event);
}

// Moves every message SFML holds into our queue, translated. When the queue is
// full the rest stays in SFML's own queue, in order, for the next fetch.
void GameWindow::Fetch() {
  sf::Event raw;
  while (!queue_.Full() && window_->pollEvent(raw)) {
    WindowEvent event;
    switch (raw.type) {
      case sf::Event::Closed:
        event.kind = WindowEventKind::Close;
        break;
      case sf::Event::MouseWheelScrolled:
        // SFML 2.5 reports one notch twice (MouseWheelMoved too); this one
        // carries the wheel, so the vertical wheel alone makes a movement.
        if (raw.mouseWheelScroll.wheel != sf::Mouse::VerticalWheel) break;
        event.kind = WindowEventKind::Wheel;
        event.delta = static_cast<int>(raw.mouseWheelScroll.delta);  // toward zero
        break;
      case sf::Event::MouseWheelMoved:
        continue;
      case sf::Event::MouseButtonPressed:
        event.kind = WindowEventKind::ButtonPress;
        break;
      case sf::Event::MouseButtonReleased:
        event.kind = WindowEventKind::ButtonRelease;
        break;
      case sf::Event::MouseMoved:
        mousePosition_ = Vector2i(raw.mouseMove.x, raw.mouseMove.y);
        break;
      default:
        break;
    }
    queue_.Push(event);
  }
}
