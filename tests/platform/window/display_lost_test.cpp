// A display that goes away under live windows: the X server of several window threads ends, and the process ends
// once, in the way its program chose, whichever thread sees the loss first.
#include "platform/window/display_lost.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/window/window.h"
#include "platform/window/window_testing.h"
#include "tests/support/message_loop_thread.h"
#include "tests/support/xvfb_server.h"

namespace zel {
namespace {

using namespace std::chrono_literals;

constexpr int kWindowThreads = 3;
// Exit code of the statement when the process outlived its display.
constexpr int kNotEnded = 99;

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Standard error with the test handler's line and the default line each so many times.
class LineCounts : public ::testing::MatcherInterface<const std::string&> {
 public:
  LineCounts(size_t handler_lines, size_t default_lines)
      : handler_lines_(handler_lines), default_lines_(default_lines) {}
  bool MatchAndExplain(const std::string& errors, ::testing::MatchResultListener*) const override {
    return Occurrences(errors, "handler saw :") == handler_lines_ &&
           Occurrences(errors, "X display lost: :") == default_lines_;
  }
  void DescribeTo(std::ostream* out) const override {
    *out << handler_lines_ << " handler line(s) and " << default_lines_ << " default line(s)";
  }

 private:
  size_t handler_lines_;
  size_t default_lines_;
};

// Windows on their own threads on a fresh Xvfb, whose server then ends; the process must end within 20 s.
void LoseTheDisplayUnderWindows() {
  XvfbServer server(Size{320, 240});
  if (!server.ok()) _exit(kNotEnded);
  UseX11DisplayForTesting(server.display_name());
  RegisterWindowClass(WindowClass{L"ZelDisplayLostTest", DefWindowProc});
  std::vector<std::unique_ptr<MessageLoopThread>> threads;
  for (int i = 0; i < kWindowThreads; ++i) {
    auto& thread = threads.emplace_back(std::make_unique<MessageLoopThread>());
    thread->Run([i] {
      CreateWindow(L"ZelDisplayLostTest", L"lost", WS_POPUP | WS_VISIBLE, 0, Rect{10 * i, 10, 10 * i + 40, 50},
                   nullptr);
    });
    if (!thread->WaitIdle()) _exit(kNotEnded);
  }
  server.Stop();
  std::this_thread::sleep_for(20s);
  _exit(kNotEnded);
}

// The handler of the test: names the display, and leaves the other threads time to see the loss too.
void ReportThenEnd(const std::string& display_name, int exit_code) {
  const std::string line = "handler saw " + display_name + "\n";
  [[maybe_unused]] ssize_t written = write(STDERR_FILENO, line.data(), line.size());
  std::this_thread::sleep_for(500ms);
  if (exit_code >= 0) _exit(exit_code);
}

TEST(DisplayLostTest, TheProcessEndsOnceAsItsProgramChose) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    const char* name;
    int handler_exit_code;  // none installed below -1; -2: a handler that returns
    int exit_code;
    size_t handler_lines;
    size_t default_lines;
  } cases[] = {
      {"no handler: the default line and code", -1, kDefaultDisplayLostExitCode, 0, 1},
      {"the program's handler and its code", 7, 7, 1, 0},
      {"a handler that returns: then the default", -2, kDefaultDisplayLostExitCode, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(
        {
          if (c.handler_exit_code != -1) {
            SetDisplayLostHandler([code = c.handler_exit_code](const std::string& name) { ReportThenEnd(name, code); });
          }
          LoseTheDisplayUnderWindows();
        },
        ::testing::ExitedWithCode(c.exit_code),
        ::testing::Matcher<const std::string&>(new LineCounts(c.handler_lines, c.default_lines)));
  }
}

}  // namespace
}  // namespace zel
