#pragma once

// The program's pairs of numbers: a place or a size in view units (Vector2f)
// and a position in whole window pixels (Vector2i). Plain records of the
// program's own, so that the table, the discs and the view need no display
// library; each edition's display hands them to its library field by field.
struct Vector2f {
  float x = 0.0f;
  float y = 0.0f;
  constexpr Vector2f() = default;
  constexpr Vector2f(float xValue, float yValue) : x(xValue), y(yValue) {}
};
constexpr bool operator==(Vector2f a, Vector2f b) { return a.x == b.x && a.y == b.y; }
constexpr bool operator!=(Vector2f a, Vector2f b) { return !(a == b); }
// Component by component, each one float operation.
constexpr Vector2f operator+(Vector2f a, Vector2f b) { return Vector2f(a.x + b.x, a.y + b.y); }
constexpr Vector2f operator-(Vector2f a, Vector2f b) { return Vector2f(a.x - b.x, a.y - b.y); }
constexpr Vector2f operator*(Vector2f a, float s) { return Vector2f(a.x * s, a.y * s); }
constexpr Vector2f operator/(Vector2f a, float s) { return Vector2f(a.x / s, a.y / s); }
inline Vector2f& operator*=(Vector2f& a, float s) { return a = a * s; }

struct Vector2i {
  int x = 0;
  int y = 0;
  constexpr Vector2i() = default;
  constexpr Vector2i(int xValue, int yValue) : x(xValue), y(yValue) {}
};
constexpr bool operator==(Vector2i a, Vector2i b) { return a.x == b.x && a.y == b.y; }
constexpr bool operator!=(Vector2i a, Vector2i b) { return !(a == b); }
