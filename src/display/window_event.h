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

// The window's first-in, first-out queue of translated events, a fixed ring:
// each edition's window fills it from its system's messages while it has
// room (what does not fit stays in the system's own queue, in order) and
// hands its events out oldest first.
class WindowEventQueue {
 public:
  static constexpr int kCapacity = 1024;

  bool Empty() const { return size_ == 0; }
  bool Full() const { return size_ == kCapacity; }
  // Appends event; only when !Full().
  void Push(const WindowEvent& event) {
    items_[(head_ + size_) % kCapacity] = event;
    ++size_;
  }
  // Takes the oldest event into event; false, and event unchanged, when empty.
  bool Take(WindowEvent& event) {
    if (size_ == 0) return false;
    event = items_[head_];
    head_ = (head_ + 1) % kCapacity;
    --size_;
    return true;
  }

 private:
  WindowEvent items_[kCapacity];
  int head_ = 0;
  int size_ = 0;
};
