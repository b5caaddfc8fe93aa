// The program end to end: answers written into its console, the window found
// on the X server, its picture read back, the close button pressed.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "run/program_fixture.h"

namespace {

using namespace texts;

TEST_F(ProgramTest, TwoRunsAsAUserMeetsThem) {
  Start();
  ASSERT_TRUE(program->WaitForOutput(kCount, 10.0));
  SleepSeconds(0.2);  // a chance for a wrong window to show; nothing waits on it
  EXPECT_EQ(x.FindWindow("Tarvennix"), 0u) << "no window during the dialogue";

  // All five answers on one line answer the five questions in turn.
  program->Write("1000 100 0 3 2\n");
  ASSERT_TRUE(program->WaitForOutput(kPause, 10.0));
  const double paused = Now();
  EXPECT_EQ(x.FindWindow("Tarvennix"), 0u) << "no window during the pause";
  unsigned long window = x.WaitForWindow("Tarvennix", 20.0);
  ASSERT_NE(window, 0u);
  EXPECT_GE(Now() - paused, 2.9) << "the window came before the three-second pause was over";

  const Image picture = WaitForPicture(x, window, ShowsARunsFrame);
  ASSERT_EQ(picture.width, 600);
  ASSERT_EQ(picture.height, 600);
  if (const char* path = std::getenv("TARVENNIX_SCREENSHOT")) picture.SavePpm(path);
  int other = 0;
  for (int y = 0; y < 600; ++y)
    for (int px = 0; px < 600; ++px) other += !picture.IsDisc(px, y) && !picture.IsBackground(px, y);
  EXPECT_EQ(other, 0) << "only black discs on white";
  // Planets strewn over a disc of radius 600 about the centre, some in view.
  // How many depends on the clock seed: every planet reseeds the generator,
  // and from some seeds the layout repeats after a few dozen planets (the
  // scatter's own tests check the layout from fixed seeds).
  const std::vector<Blob> discs = FindDiscBlobs(picture);
  EXPECT_GE(discs.size(), 1u);
  EXPECT_LT(discs.size(), 1000u);

  x.SendCloseRequest(window);
  ASSERT_TRUE(program->WaitForOutput(kAgain, 10.0));
  EXPECT_EQ(x.FindWindow("Tarvennix"), 0u) << "the window is closed before the question";

  // A d after blank lines starts a new dialogue; rejected answers ask again.
  program->Write("\n\n   d\n");
  ASSERT_TRUE(program->WaitForOutput(kAgain + kCount, 10.0));
  window = StartRun("0 2 99 100 0 11 1 1\n");
  ASSERT_NE(window, 0u);
  EXPECT_TRUE(ShowsARunsFrame(WaitForPicture(x, window, ShowsARunsFrame)));
  x.SendCloseRequest(window);
  const std::size_t second = program->Output().rfind(kPause);
  ASSERT_TRUE(program->WaitForOutput(kAgain, 10.0, second));
  program->Write("n\n");
  EXPECT_EQ(program->Wait(10.0), 0);

  EXPECT_EQ(program->Output(), kDialogue + kPause + kAgain + kCount + kCount + kGravity + kGravity + kSpeed +
                                   kRadius + kRadius + kScale + kPause + kAgain);
  // The Windows build ends its lines as Windows does.
  if (WindowsProgram()) EXPECT_NE(program->RawOutput().find("\r\nInca odata?"), std::string::npos);
}

TEST_F(ProgramTest, AnyAnswerButLowerCaseDEnds) {
  Start();
  window_ = StartRun("1 100 0 1 1\n");
  ASSERT_NE(window_, 0u);
  x.SendCloseRequest(window_);
  ASSERT_TRUE(program->WaitForOutput(kAgain, 10.0));
  program->Write("D\n");
  EXPECT_EQ(program->Wait(10.0), 0);
  EXPECT_EQ(program->Output(), kDialogue + kPause + kAgain);
}

TEST_F(ProgramTest, EndOfInputEndsTheProgramWithoutAWindow) {
  Start();
  program->Write("abc 7 8\n5\n100 1\n");
  program->CloseInput();
  EXPECT_EQ(program->Wait(10.0), 0);
  EXPECT_EQ(program->Output(), kCount + kCount + kGravity + kSpeed + kRadius);
  EXPECT_EQ(x.FindWindow("Tarvennix"), 0u);
}

TEST_F(ProgramTest, EndOfInputAtTheQuestionEndsTheProgram) {
  Start();
  window_ = StartRun("3 100 0 1 1\n");
  ASSERT_NE(window_, 0u);
  program->CloseInput();
  x.SendCloseRequest(window_);
  EXPECT_EQ(program->Wait(10.0), 0);
  EXPECT_EQ(program->Output(), kDialogue + kPause + kAgain);
}

TEST(ProgramWithoutDisplay, ADisplayGoneDuringThePauseEndsWithOneLineAndStatusOne) {
  SKIP_FOR_THE_WINDOWS_BUILD("X11 only: a Windows session always has its desktop");
  // An X server of the test's own, so that it can be stopped: it writes its
  // display number once it takes connections. The number is one of the high
  // ones, which no server started with -displayfd alone (every other test's,
  // and other runs' on the same machine) reaches: such a server takes the
  // lowest free number, and would take this one the moment it is freed.
  std::unique_ptr<ChildProcess> server;
  std::string display;
  for (int attempt = 0; attempt < 8 && display.empty(); ++attempt) {
    const std::string number = std::to_string(500 + (::getpid() + 53 * attempt) % 400);
    server =
        std::make_unique<ChildProcess>("Xvfb", std::vector<std::string>{},
                                       std::vector<std::string>{":" + number, "-displayfd", "1", "-screen",
                                                                "0", "800x600x24", "-nolisten", "tcp"});
    if (server->WaitForOutput("\n", 20.0)) display = ":" + number;  // else that number is taken
  }
  ASSERT_FALSE(display.empty()) << "Xvfb took none of eight display numbers";
  const std::string err = testing::TempDir() + "display_gone_" + std::to_string(::getpid()) + ".err";
  ChildProcess program("sh", {"DISPLAY=" + display},
                       {"-c", "exec \"$0\" 2> \"$1\"", ProgramUnderTest(), err});
  program.Write("5 100 0 1 1\n");
  ASSERT_TRUE(program.WaitForOutput(kPause, 20.0)) << program.Output();
  server.reset();  // the display goes away while nothing of the program's is on it
  // Another X server given this number, starting during the pause, would
  // take it and the program would put its window up there. Holding the
  // server's abstract socket name (bound, not listening) makes every server
  // pass the number by, while a client's connection to it is refused at
  // once, as to a display with nothing there.
  const int holder = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un name{};
  name.sun_family = AF_UNIX;
  const std::string abstract = "/tmp/.X11-unix/X" + display.substr(1);
  std::memcpy(name.sun_path + 1, abstract.data(), abstract.size());
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + abstract.size());
  ASSERT_EQ(::bind(holder, reinterpret_cast<const sockaddr*>(&name), length), 0)
      << "another X server took " << display << " as this one ended";
  EXPECT_EQ(program.Wait(30.0), 1);
  // What the killed server left on disk, now that nobody can take its number.
  std::remove(abstract.c_str());
  std::remove(("/tmp/.X" + display.substr(1) + "-lock").c_str());
  ::close(holder);
  EXPECT_EQ(program.Output(), kDialogue + kPause) << "nothing after the pause";
  std::stringstream message;
  message << std::ifstream(err).rdbuf();
  const std::string text = message.str();
  EXPECT_EQ(text, "tarvennix: cannot open the X display " + display + "\n");
  std::remove(err.c_str());
}

// Started where no window can be put up: one line on standard error that
// names the display tried, asking whether DISPLAY is set only when it is
// unset or empty; nothing on standard output; status 1.
TEST(ProgramWithoutDisplay, SaysWhichDisplayItTriedAndExitsWithOne) {
  SKIP_FOR_THE_WINDOWS_BUILD("X11 only: a Windows session always has its desktop");
  // A display that no server of this machine has: its socket is not there.
  ASSERT_NE(::access("/tmp/.X11-unix/X4077", F_OK), 0) << "an X server has the display :4077";
  const std::string unsetHint = "tarvennix: cannot open the X display (is DISPLAY set?)\n";
  const struct {
    const char* name;
    std::string setting;  // NAME=value, or NAME to unset it
    std::string message;
  } cases[] = {
      {"unset", "DISPLAY", unsetHint},
      {"empty", "DISPLAY=", unsetHint},
      {"set, nothing there", "DISPLAY=:4077", "tarvennix: cannot open the X display :4077\n"},
      {"set, with a line end", "DISPLAY=:4077\nx", "tarvennix: cannot open the X display :4077?x\n"},
  };
  const std::string err = testing::TempDir() + "nodisplay_" + std::to_string(::getpid()) + ".err";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ChildProcess program("sh", {c.setting},
                         {"-c", "exec \"$0\" < /dev/null 2> \"$1\"", ProgramUnderTest(), err});
    EXPECT_EQ(program.Wait(30.0), 1);
    EXPECT_EQ(program.Output(), "") << "no prompt without a display";
    std::stringstream message;
    message << std::ifstream(err).rdbuf();
    EXPECT_EQ(message.str(), c.message);
  }
  std::remove(err.c_str());
}

}  // namespace
