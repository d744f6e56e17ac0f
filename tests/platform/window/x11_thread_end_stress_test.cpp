// Window threads that end soon after they start, many at once, on a real X server that stutters: each thread's
// connection closes while the others open, draw and close theirs. A fault in how connections share what Xlib and
// its extensions keep per display shows here (the sanitizer build reports it).
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "platform/window/window_testing.h"
#include "tests/support/xvfb_server.h"

namespace zel {
namespace {

using namespace std::chrono_literals;

constexpr int kRounds = 150;
constexpr int kThreadsPerRound = 4;

// Stops and continues the server, 8 ms of every 10, so that requests of many threads pile up and are answered
// together; the server runs again when the object goes.
class ServerStutter {
 public:
  explicit ServerStutter(pid_t server) : server_(server), thread_([this] { Run(); }) {}
  ~ServerStutter() {
    stop_ = true;
    thread_.join();
    kill(server_, SIGCONT);
  }

 private:
  void Run() {
    while (!stop_) {
      kill(server_, SIGSTOP);
      std::this_thread::sleep_for(8ms);
      kill(server_, SIGCONT);
      std::this_thread::sleep_for(2ms);
    }
  }

  pid_t server_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A window that shows, paints once and goes with its thread, as a banner whose GIF is refused does.
void ShortLivedWindow(int index) {
  WindowHandle window = CreateWindow(L"ZelThreadEndStress", L"stress", WS_POPUP | WS_VISIBLE, 0,
                                     Rect{index * 20, 10, index * 20 + 60, 50}, nullptr);
  if (!window) return;
  cairo_t* context = BeginPaint(window);
  cairo_set_source_rgb(context, 1, 0, 0);
  cairo_paint(context);
  EndPaint(window, context);
}

TEST(X11ThreadEndStressTest, WindowThreadsEndWhileOthersStartOnAStutteringServer) {
  XvfbServer server(Size{320, 240});
  ASSERT_TRUE(server.ok()) << "Xvfb did not start";
  UseX11DisplayForTesting(server.display_name());
  RegisterWindowClass(WindowClass{L"ZelThreadEndStress", DefWindowProc});
  {
    ServerStutter stutter(server.pid());
    for (int round = 0; round < kRounds; ++round) {
      std::vector<std::thread> threads;
      for (int i = 0; i < kThreadsPerRound; ++i) threads.emplace_back(ShortLivedWindow, i);
      for (std::thread& thread : threads) thread.join();
    }
  }
  UseHeadlessDisplayForTesting();
}

}  // namespace
}  // namespace zel
