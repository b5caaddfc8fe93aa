// The browser's window object: the page's frame around the canvas, its WebGL
// context, its events and the yield to the browser at every presentation.
//
// What: GameWindow as editions/web/game_window_web.h declares it.
// How: the page (src/editions/web/page/page.js) keeps the frame and queues what the user does
// on it as raw events; the EM_JS functions below are the whole of this
// file's talk with it. Present() awaits the browser's next animation frame
// (ASYNCIFY unwinds the program's stack meanwhile and rewinds it after), so
// the frame loop is the desktop's own loop, and the page stays responsive.
// Why this way: a main-loop callback would turn the dialogue and the frame
// loop inside out into states; the yield keeps the run loop's sources the
// same on every edition, at the cost of ASYNCIFY's instrumentation of the
// few functions on the stack at a yield (the physics' inner loops hold no
// yield and stay as they are).
// How tested: tests/web/page_test.py, in Chromium, WebKit and Firefox: the frame, its
// title and close button, the picture read back, the wheel, a drag.
#include "editions/web/game_window_web.h"

#include <GLES2/gl2.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <vector>

#include "display/camera_controls.h"
#include "simulation/planet_table.h"

// clang-format off
// The frame shown; the page's pinch takes the camera's zoom step with it.
EM_JS(void, tarvennix_show_frame, (double zoomStepDivisor), { Module.tarvennixPage.showFrame(zoomStepDivisor); });
EM_JS(void, tarvennix_hide_frame, (), { Module.tarvennixPage.hideFrame(); });
// Writes the oldest raw event of the page as three ints (kind, a, b) and
// returns 1, or returns 0 when the page holds none.
EM_JS(int, tarvennix_take_event, (int* out), {
  const event = Module.tarvennixPage.takeEvent();
  if (!event) return 0;
  HEAP32[out >> 2] = event[0];
  HEAP32[(out >> 2) + 1] = event[1];
  HEAP32[(out >> 2) + 2] = event[2];
  return 1;
});
// Awaits the browser's next animation frame (the page counts it, for those
// who wait on what the program has shown).
EM_ASYNC_JS(void, tarvennix_next_animation_frame, (), { await Module.tarvennixPage.nextFrame(); });
// clang-format on

namespace {

// The kinds of raw event the page queues (src/editions/web/page/page.js, kEvent).
enum PageEvent { kPageClose = 1, kPageWheel = 2, kPagePress = 3, kPageRelease = 4, kPageMove = 5 };

const char kVertexShader[] =
    "attribute vec2 position;\n"
    "uniform vec4 view;\n"
    "void main() {\n"
    "  gl_Position = vec4((position.x - view.x) / view.z, (view.y - position.y) / view.w, 0.0, 1.0);\n"
    "}\n";
const char kFragmentShader[] =
    "precision mediump float;\n"
    "uniform vec4 colour;\n"
    "void main() { gl_FragColor = colour; }\n";

GLuint Compile(GLenum kind, const char* source) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  return shader;
}

// The program, the vertex buffer and the index buffer that draw a frame's
// discs as triangles: fan d's vertices are 42 d .. 42 d + 41 of the batch
// (centre, 40 rim vertices, the first rim vertex again), its triangles
// (centre, rim k, rim k + 1).
DiscPipeline MakePipeline() {
  DiscPipeline made;
  made.program = glCreateProgram();
  glAttachShader(made.program, Compile(GL_VERTEX_SHADER, kVertexShader));
  glAttachShader(made.program, Compile(GL_FRAGMENT_SHADER, kFragmentShader));
  glLinkProgram(made.program);
  made.position = glGetAttribLocation(made.program, "position");
  made.view = glGetUniformLocation(made.program, "view");
  made.colour = glGetUniformLocation(made.program, "colour");
  glGenBuffers(1, &made.vertexBuffer);
  glGenBuffers(1, &made.indexBuffer);

  static_assert(kMaxPlanets * PlanetDisc::kFanVertices <= 65536, "a fan's vertex is a 16-bit index");
  std::vector<GLushort> indices;  // once, as the drawing context is made
  indices.reserve(static_cast<std::size_t>(kMaxPlanets) * PlanetDisc::kRimVertices * 3);
  for (int d = 0; d < kMaxPlanets; ++d) {
    const int base = d * PlanetDisc::kFanVertices;
    for (int k = 1; k <= PlanetDisc::kRimVertices; ++k) {
      indices.push_back(static_cast<GLushort>(base));
      indices.push_back(static_cast<GLushort>(base + k));
      indices.push_back(static_cast<GLushort>(base + k + 1));
    }
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, made.indexBuffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLushort)),
               indices.data(), GL_STATIC_DRAW);
  return made;
}

}  // namespace

void GameWindow::Open() {
  tarvennix_show_frame(kZoomStepDivisor);
  if (context_ == 0) {
    // 24-bit depth, 8-bit stencil, no multisampling, as the desktop's.
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.alpha = false;
    attributes.depth = true;
    attributes.stencil = true;
    attributes.antialias = false;
    attributes.majorVersion = 1;
    attributes.minorVersion = 0;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
        emscripten_webgl_create_context("#tarvennix-canvas", &attributes);
    if (context > 0) {
      context_ = static_cast<int>(context);
      emscripten_webgl_make_context_current(context);
      pipeline_ = MakePipeline();
    }
  }
  open_ = true;
  frameStart_ = emscripten_get_now();
  frameTime_ = 0.0f;
}

void GameWindow::Close() {
  tarvennix_hide_frame();
  open_ = false;
}

void GameWindow::Present() {
  const double now = emscripten_get_now();
  frameTime_ = static_cast<float>((now - frameStart_) / 1000.0);
  frameStart_ = now;
  tarvennix_next_animation_frame();
}

int GameWindow::DrawingWidth() const {
  int width = 0, height = 0;
  emscripten_webgl_get_drawing_buffer_size(context_, &width, &height);
  return width;
}

int GameWindow::DrawingHeight() const {
  int width = 0, height = 0;
  emscripten_webgl_get_drawing_buffer_size(context_, &width, &height);
  return height;
}

bool GameWindow::PollEvent(WindowEvent& event) {
  if (queue_.Empty() && IsOpen()) Fetch();
  return queue_.Take(event);
}

// Moves every event the page holds into our queue, translated. When the
// queue is full the rest stays in the page's own queue, in order, for the
// next fetch.
void GameWindow::Fetch() {
  int raw[3];
  while (!queue_.Full() && tarvennix_take_event(raw) != 0) {
    WindowEvent event;
    switch (raw[0]) {
      case kPageClose:
        event.kind = WindowEventKind::Close;
        break;
      case kPageWheel:
        event.kind = WindowEventKind::Wheel;
        event.delta = raw[1];  // whole notches, the page's sum of finer steps
        break;
      case kPagePress:
        event.kind = WindowEventKind::ButtonPress;
        break;
      case kPageRelease:
        event.kind = WindowEventKind::ButtonRelease;
        break;
      case kPageMove:
        mousePosition_ = Vector2i(raw[1], raw[2]);
        break;
      default:
        break;
    }
    queue_.Push(event);
  }
}
