// The browser's frame: the run loop's OpenRunWindow, PresentStartFrames,
// DrawFrame, PollEvent and CloseWindow (display/frame.h) over WebGL.
//
// What: the same frame as the desktop's (editions/desktop/frame_desktop.cpp): grey twice,
// then white and the live discs in slot order through the one view, mapped
// onto the canvas's whole drawing buffer at the screen's density.
// How: the discs in view are placed on the CPU into the DiscBatch, exactly
// as the desktop's one-call path places them, and drawn by one
// glDrawElements over the triangles of every fan (WebGL 1 has no
// glMultiDrawArrays); the view is the vertex shader's one uniform.
// How tested: tests/web/page_test.py reads the canvas back in headless
// Chromium: discs black on white, a wheel notch as a step about the centre,
// a drag one to one.
#include <GLES2/gl2.h>

#include "display/frame.h"
#include "display/in_view.h"
#include "display/look.h"
#include "editions/web/game_window_web.h"

namespace {

void Clear(Rgba c, const GameWindow& window) {
  glViewport(0, 0, window.DrawingWidth(), window.DrawingHeight());
  glClearColor(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

}  // namespace

void OpenRunWindow(GameWindow& window, CameraView& view) {
  window.Open();
  ResetView(view);
}

void PresentStartFrames(GameWindow& window) {
  Clear(kStartGrey, window);
  window.Present();
  Clear(kStartGrey, window);
  window.Present();
}

void DrawFrame(GameWindow& window, const CameraView& view, const PlanetTable& table, DiscBatch& batch) {
  Clear(kBackground, window);
  const InView seen(view, GameWindow::kWidth, GameWindow::kHeight);
  int used = 0;
  const int fans = GatherPlacedFans(seen, table, batch, used);
  if (fans > 0) {
    const DiscPipeline& pipeline = window.Pipeline();
    glUseProgram(pipeline.program);
    glUniform4f(pipeline.view, view.center.x, view.center.y, view.halfSize.x, view.halfSize.y);
    glUniform4f(pipeline.colour, kDiscColour.r / 255.0f, kDiscColour.g / 255.0f, kDiscColour.b / 255.0f,
                kDiscColour.a / 255.0f);
    // Blended by alpha, as a disc is on the desktop; opaque black covers.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindBuffer(GL_ARRAY_BUFFER, pipeline.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(used * sizeof(Vector2f)), batch.vertices,
                 GL_STREAM_DRAW);
    glEnableVertexAttribArray(static_cast<GLuint>(pipeline.position));
    glVertexAttribPointer(static_cast<GLuint>(pipeline.position), 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, pipeline.indexBuffer);
    // Every placed fan holds kFanVertices, so fan d's triangles are the
    // index buffer's d-th block.
    glDrawElements(GL_TRIANGLES, fans * PlanetDisc::kRimVertices * 3, GL_UNSIGNED_SHORT, nullptr);
  }
  window.Present();
}

bool PollEvent(GameWindow& window, WindowEvent& event) { return window.PollEvent(event); }

void CloseWindow(GameWindow& window) { window.Close(); }
