// The browser's platform calls (display/platform.h) and its console.
//
// What: the display check and its message, the heap, the pause, and standard input.
// How: the page's console (src/editions/web/page/page.js) shows standard output byte for
// byte as it is written (emscripten's stdout device), and its input line
// feeds standard input: std::cin reads through PageInput, whose underflow
// awaits the next bytes the page has (a line as the user ends it with
// Enter, or the end of input for Ctrl+D), so the dialogue's formatted reads
// are the desktop's own. The pause awaits a timer, with the page live.
// How tested: tests/web/page_test.py types into the console: answers one
// per line and several on one line, words, values out of range, empty
// lines, a pasted megabyte, Ctrl+D.
#include <emscripten.h>

#include <iostream>
#include <streambuf>

#include "display/platform.h"

// clang-format off
EM_JS(int, tarvennix_has_webgl, (), { return Module.tarvennixPage.hasWebGL() ? 1 : 0; });
// Waits for the page's next input and copies up to capacity bytes of it to
// buffer; returns how many, 0 at the end of input.
EM_ASYNC_JS(int, tarvennix_read_input, (char* buffer, int capacity), {
  const bytes = await Module.tarvennixPage.readInput(capacity);
  HEAPU8.set(bytes, buffer);
  return bytes.length;
});
// clang-format on

namespace {

// Standard input as the page's console line gives it.
class PageInput : public std::streambuf {
 protected:
  int_type underflow() override {
    const int got = tarvennix_read_input(buffer_, sizeof buffer_);
    if (got <= 0) return traits_type::eof();
    setg(buffer_, buffer_, buffer_ + got);
    return traits_type::to_int_type(buffer_[0]);
  }

 private:
  char buffer_[4096];
};

// Before main: std::cin reads from the page. Like the C runtime's own
// buffer of standard input, it is the platform's, not the program's state.
struct ConnectConsole {
  PageInput input;
  ConnectConsole() { std::cin.rdbuf(&input); }
};
ConnectConsole console;

}  // namespace

bool DisplayReachable() { return tarvennix_has_webgl() != 0; }

// The page says the same at its top when it opens without WebGL; this is for
// a browser that takes WebGL away later (a lost or disabled context).
std::string DisplayUnreachableText() { return "cannot draw here: this browser gives the page no WebGL"; }

// A wasm memory never shrinks: nothing to give back.
void ReturnFreeHeap() {}

void SleepMilliseconds(int ms) { emscripten_sleep(static_cast<unsigned>(ms)); }
