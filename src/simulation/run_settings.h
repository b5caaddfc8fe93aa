#pragma once

// The four values each dialogue sets (beside the count, the table's), which
// the scatter and the passes read.
struct RunSettings {
  float G = 0.0f;             // 100 .. 100000
  float initialSpeed = 0.0f;  // 0 .. 200, each starting velocity component
  float baseRadius = 0.0f;    // 1 .. 10, view units
  float displayScale = 0.0f;  // 1 .. 10, drawn radius / radius
};
