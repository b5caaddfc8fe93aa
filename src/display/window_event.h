#pragma once

// What the run loop acts on. Every other kind of window event (resize, focus,
// keys, mouse moves, ...) passes through the queue as Other. The same in
// every edition: each edition's window translates its system's messages
// into these.
enum class WindowEventKind { Close, Wheel, ButtonPress, ButtonRelease, Other };

struct WindowEvent {
  WindowEventKind kind = WindowEventKind::Other;
  int delta = 0;  // Wheel only: signed whole notches, positive forward.
};
