// The banner plug-in as the client uses it: the host program loads it with dlopen under a real X server (Xvfb),
// shows its windows, and the test looks at the screen and clicks the banner.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/graphics/drawing.h"
#include "platform/text/wide_text.h"
#include "tests/background/windows/banner_test_support.h"
#include "tests/support/gif_writer.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xvfb_server.h"

extern char** environ;

namespace zel {
namespace {

using namespace std::chrono_literals;

constexpr auto kLimit = 20s;

// The host program on the test's display, its standard output (and its error output, when asked) in the test's hands
// and its standard input too, unless it reads /dev/null as a program started in the background by a script does.
class HostProcess {
 public:
  enum class Input { kPipe, kNone };
  enum class Errors { kOwn, kWithOutput };

  HostProcess(const std::string& display, const std::vector<std::string>& arguments, Input input_kind = Input::kPipe,
              Errors errors = Errors::kOwn) {
    int input[2];
    int output[2];
    if (pipe2(input, O_CLOEXEC) != 0) return;
    if (pipe2(output, O_CLOEXEC) != 0) {
      close(input[0]);
      close(input[1]);
      return;
    }
    std::vector<std::string> environment{"DISPLAY=" + display};
    for (char** entry = environ; *entry; ++entry) {
      if (std::string(*entry).rfind("DISPLAY=", 0) != 0 && std::string(*entry).rfind("ASAN_OPTIONS=", 0) != 0) {
        environment.emplace_back(*entry);
      }
    }
    // A sanitizer's own fault handlers would stand between the host and what it does with a fault signal.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    environment.push_back(std::string("ASAN_OPTIONS=") + (sanitizer ? sanitizer : "") +
                          ":handle_segv=0:handle_sigbus=0");
    std::vector<char*> env;
    for (std::string& entry : environment) env.push_back(entry.data());
    env.push_back(nullptr);
    std::vector<std::string> args{ZEL_HOST_PROGRAM};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : args) argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input_kind == Input::kPipe) {
      posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    } else {
      posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    if (errors == Errors::kWithOutput) posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
    if (posix_spawn(&pid_, ZEL_HOST_PROGRAM, &actions, nullptr, argv.data(), env.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    close(output[1]);
    input_ = input[1];
    output_ = output[0];
  }

  ~HostProcess() {
    CloseInput();
    if (output_ >= 0) close(output_);
    if (pid_ > 0 && !exit_status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  bool started() const { return pid_ > 0; }

  // The next line of output that starts with `prefix` (skipping others); nothing at the deadline or the end.
  std::optional<std::string> LineStartingWith(const std::string& prefix) {
    const auto deadline = std::chrono::steady_clock::now() + kLimit;
    for (;;) {
      for (size_t end; (end = pending_.find('\n')) != std::string::npos;) {
        std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        output_seen_ += line + "\n";
        if (line.rfind(prefix, 0) == 0) return line;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      pollfd descriptor{output_, POLLIN, 0};
      if (poll(&descriptor, 1, static_cast<int>(left.count())) <= 0) continue;
      char buffer[512];
      const ssize_t read_bytes = read(output_, buffer, sizeof buffer);
      if (read_bytes <= 0) return std::nullopt;
      pending_.append(buffer, static_cast<size_t>(read_bytes));
    }
  }

  const std::string& output_seen() const { return output_seen_; }

  // What a user's Ctrl-C, or a script that is done with the program, sends.
  void Interrupt() const { kill(pid_, SIGINT); }
  void Signal(int signal_number) const { kill(pid_, signal_number); }

  void CloseInput() {
    if (input_ >= 0) close(input_);
    input_ = -1;
  }

  // The exit code once the program ended by itself; nothing at the deadline.
  std::optional<int> ExitCode() {
    WaitForEnd();
    if (!exit_status_ || !WIFEXITED(*exit_status_)) return std::nullopt;
    return WEXITSTATUS(*exit_status_);
  }

  // The signal that ended the program; nothing when it did not end so by the deadline.
  std::optional<int> EndingSignal() {
    WaitForEnd();
    if (!exit_status_ || !WIFSIGNALED(*exit_status_)) return std::nullopt;
    return WTERMSIG(*exit_status_);
  }

 private:
  void WaitForEnd() {
    const auto deadline = std::chrono::steady_clock::now() + kLimit;
    while (!exit_status_ && std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exit_status_ = status;
        break;
      }
      std::this_thread::sleep_for(20ms);
    }
  }

  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string pending_;
  std::string output_seen_;
  std::optional<int> exit_status_;
};

bool IsOneOf(uint32_t pixel, uint32_t first, uint32_t second) { return pixel == first || pixel == second; }

TEST(BannerHostX11Test, HostShowsTheAnimatedBannerAndItsClickReachesTheAdvert) {
  XvfbServer server(Size{640, 480});
  ASSERT_TRUE(server.ok()) << "Xvfb did not start";
  TempFolder folder;
  const std::string banner_gif =
      WideToUtf8(folder.Write("banner.gif", SolidColorGif(384, 41, {kRedIndex, kBlueIndex}, 20)));
  const std::string background_gif =
      WideToUtf8(folder.Write("background.gif", SolidColorGif(200, 100, {kGreenIndex, kYellowIndex}, 20)));
  const std::string shot = (folder.path() / "screen.png").string();

  HostProcess host(server.display_name(), {"--banner", banner_gif, "--background", background_gif, ZEL_BANNER_PLUGIN});
  ASSERT_TRUE(host.started());
  ASSERT_TRUE(host.LineStartingWith("background window: shown")) << host.output_seen();
  std::optional<std::string> shown = host.LineStartingWith("banner window: shown at ");
  ASSERT_TRUE(shown) << host.output_seen();
  Rect banner;
  ASSERT_EQ(std::sscanf(shown->c_str(), "banner window: shown at %d,%d,%d,%d", &banner.left, &banner.top, &banner.right,
                        &banner.bottom),
            4);
  EXPECT_EQ(banner.Width(), 400);
  EXPECT_EQ(banner.Height(), 100);

  // The GIFs fill each window below the close button's row and left of its column.
  const Point banner_picture{banner.left + 150, banner.top + 60};
  const Point background_picture{100, 80};
  SurfacePtr first = server.CaptureWhen(shot, [&](cairo_surface_t* screen) {
    return IsOneOf(PixelAt(screen, banner_picture.x, banner_picture.y), kRedPixel, kBluePixel) &&
           IsOneOf(PixelAt(screen, background_picture.x, background_picture.y), kGreenPixel, kYellowPixel);
  });
  ASSERT_TRUE(first);
  const uint32_t first_banner = PixelAt(first.get(), banner_picture.x, banner_picture.y);
  const uint32_t first_background = PixelAt(first.get(), background_picture.x, background_picture.y);
  ASSERT_TRUE(IsOneOf(first_banner, kRedPixel, kBluePixel)) << std::hex << first_banner;
  ASSERT_TRUE(IsOneOf(first_background, kGreenPixel, kYellowPixel)) << std::hex << first_background;

  // Both play: later screenshots show each window's other frame.
  const struct {
    Point point;
    uint32_t first;
    uint32_t other;
  } windows[] = {{banner_picture, first_banner, first_banner == kRedPixel ? kBluePixel : kRedPixel},
                 {background_picture, first_background, first_background == kGreenPixel ? kYellowPixel : kGreenPixel}};
  for (const auto& window : windows) {
    SurfacePtr later = server.CaptureWhen(
        shot, [&](cairo_surface_t* screen) { return PixelAt(screen, window.point.x, window.point.y) != window.first; });
    ASSERT_TRUE(later);
    EXPECT_EQ(PixelAt(later.get(), window.point.x, window.point.y), window.other);
  }

  // An impression may come first on a slow machine: the banner rotates (to itself) every 15 s.
  server.Click(Point{banner.left + 200, banner.top + 50});
  std::optional<std::string> clicked = host.LineStartingWith("advert event 0: ");
  ASSERT_TRUE(clicked) << host.output_seen();
  EXPECT_EQ(*clicked, "advert event 0: " + banner_gif);

  host.CloseInput();
  EXPECT_EQ(host.ExitCode(), 0) << host.output_seen();
}

TEST(BannerHostX11Test, BackgroundWindowOfAHostWithoutInputStaysOnTheScreenUntilInterrupted) {
  XvfbServer server(Size{640, 480});
  ASSERT_TRUE(server.ok()) << "Xvfb did not start";
  TempFolder folder;
  const std::string background_gif =
      WideToUtf8(folder.Write("background.gif", SolidColorGif(200, 100, {kGreenIndex, kYellowIndex}, 20)));
  const std::string shot = (folder.path() / "screen.png").string();

  HostProcess host(server.display_name(), {"--background", background_gif, ZEL_BANNER_PLUGIN},
                   HostProcess::Input::kNone);
  ASSERT_TRUE(host.started());
  ASSERT_TRUE(host.LineStartingWith("background window: shown")) << host.output_seen();
  const Point picture{100, 80};
  SurfacePtr screen = server.CaptureWhen(shot, [&](cairo_surface_t* pixels) {
    return IsOneOf(PixelAt(pixels, picture.x, picture.y), kGreenPixel, kYellowPixel);
  });
  ASSERT_TRUE(screen);
  EXPECT_TRUE(IsOneOf(PixelAt(screen.get(), picture.x, picture.y), kGreenPixel, kYellowPixel))
      << std::hex << PixelAt(screen.get(), picture.x, picture.y);

  host.Interrupt();
  EXPECT_EQ(host.ExitCode(), 0) << host.output_seen();
}

TEST(BannerHostX11Test, HostEndsOnceWithItsOwnCodeWhenTheDisplayGoesAwayDuringPlay) {
  XvfbServer server(Size{640, 480});
  ASSERT_TRUE(server.ok()) << "Xvfb did not start";
  TempFolder folder;
  const std::string banner_gif =
      WideToUtf8(folder.Write("banner.gif", SolidColorGif(384, 41, {kRedIndex, kBlueIndex}, 2)));
  const std::string background_gif =
      WideToUtf8(folder.Write("background.gif", SolidColorGif(200, 100, {kGreenIndex, kYellowIndex}, 2)));
  const std::string shot = (folder.path() / "screen.png").string();

  HostProcess host(server.display_name(), {"--banner", banner_gif, "--background", background_gif, ZEL_BANNER_PLUGIN},
                   HostProcess::Input::kPipe, HostProcess::Errors::kWithOutput);
  ASSERT_TRUE(host.started());
  ASSERT_TRUE(host.LineStartingWith("banner window: shown at ")) << host.output_seen();
  ASSERT_TRUE(server.CaptureWhen(
      shot, [](cairo_surface_t* screen) { return IsOneOf(PixelAt(screen, 100, 80), kGreenPixel, kYellowPixel); }));

  // Both windows' threads lose their connections, each on its own.
  server.Stop();
  const std::optional<std::string> lost = host.LineStartingWith("X display lost: ");
  ASSERT_TRUE(lost) << host.output_seen();
  EXPECT_EQ(*lost, "X display lost: " + server.display_name());
  EXPECT_EQ(host.ExitCode(), 5) << host.output_seen();
  EXPECT_FALSE(host.LineStartingWith("X display lost: ")) << host.output_seen();
  EXPECT_EQ(host.output_seen().find("XIO"), std::string::npos) << host.output_seen();
}

// A fault signal that another program sends to the host is the host's to handle, whichever of its threads takes it:
// the banner's crash guard never ends one of them in its place.
TEST(BannerHostX11Test, AFaultSignalSentToTheHostWhileABannerPlaysEndsItBySignal) {
  XvfbServer server(Size{640, 480});
  ASSERT_TRUE(server.ok()) << "Xvfb did not start";
  TempFolder folder;
  const std::string banner_gif =
      WideToUtf8(folder.Write("banner.gif", SolidColorGif(384, 41, {kRedIndex, kBlueIndex}, 2)));
  for (int signal_number : {SIGSEGV, SIGBUS}) {
    SCOPED_TRACE(strsignal(signal_number));
    HostProcess host(server.display_name(), {"--banner", banner_gif, ZEL_BANNER_PLUGIN});
    ASSERT_TRUE(host.started());
    ASSERT_TRUE(host.LineStartingWith("banner window: shown at ")) << host.output_seen();
    host.Signal(signal_number);
    EXPECT_EQ(host.EndingSignal(), signal_number) << host.output_seen();
  }
}

// DISPLAY names a display that a window thread cannot open: no server there, or one with no client slot left. The
// host says so and never "shown"; the banner goes on the screen of the display it is on, which the host's own thread
// never opens.
TEST(BannerHostX11Test, ADisplayThatCannotBeOpenedIsSaidAndTheBannerIsPlacedOnItsOwnScreen) {
  TempFolder folder;
  const std::string banner_gif =
      WideToUtf8(folder.Write("banner.gif", SolidColorGif(384, 41, {kRedIndex, kBlueIndex}, 20)));
  const std::string background_gif =
      WideToUtf8(folder.Write("background.gif", SolidColorGif(200, 100, {kGreenIndex, kYellowIndex}, 20)));
  {
    SCOPED_TRACE("no server");
    HostProcess host(":4093", {"--banner", banner_gif, "--background", background_gif, ZEL_BANNER_PLUGIN});
    ASSERT_TRUE(host.started());
    const std::string why = " (display :4093 cannot be opened: no X server there: ";
    const std::optional<std::string> background = host.LineStartingWith("background window: ");
    ASSERT_TRUE(background) << host.output_seen();
    EXPECT_EQ(background->rfind("background window: none" + why, 0), 0u) << *background;
    const std::optional<std::string> banner = host.LineStartingWith("banner window: ");
    ASSERT_TRUE(banner) << host.output_seen();
    EXPECT_EQ(banner->rfind("banner window: none" + why, 0), 0u) << *banner;
    host.CloseInput();
    EXPECT_EQ(host.ExitCode(), 3) << host.output_seen();
  }

  XvfbServer server(Size{640, 480});
  ASSERT_TRUE(server.ok()) << "Xvfb did not start";
  {
    SCOPED_TRACE("one client slot left");
    ASSERT_TRUE(server.TakeClientSlots(1));
    HostProcess host(server.display_name(), {"--banner", banner_gif, ZEL_BANNER_PLUGIN});
    ASSERT_TRUE(host.started());
    const std::optional<std::string> banner = host.LineStartingWith("banner window: ");
    ASSERT_TRUE(banner) << host.output_seen();
    // 20 pixels off the bottom right corner of 640 x 480.
    EXPECT_EQ(*banner, "banner window: shown at 220,360,620,460");
    host.CloseInput();
    EXPECT_EQ(host.ExitCode(), 0) << host.output_seen();
  }
  {
    SCOPED_TRACE("no client slot left");
    ASSERT_TRUE(server.TakeClientSlots(0));
    HostProcess host(server.display_name(), {"--banner", banner_gif, ZEL_BANNER_PLUGIN});
    ASSERT_TRUE(host.started());
    const std::optional<std::string> banner = host.LineStartingWith("banner window: ");
    ASSERT_TRUE(banner) << host.output_seen();
    EXPECT_EQ(*banner, "banner window: none (display " + server.display_name() +
                           " cannot be opened: the X server refused the connection)");
    host.CloseInput();
    EXPECT_EQ(host.ExitCode(), 3) << host.output_seen();
  }
}

// Another program closes the banner as a window manager's close button does (WM_DELETE_WINDOW): the advert hears of
// it as of its close square, and the window goes, also when the close comes the moment the window exists.
TEST(BannerHostX11Test, ACloseFromAnotherProgramReachesTheAdvertAndTheBannerGoes) {
  TempFolder folder;
  const std::string banner_gif =
      WideToUtf8(folder.Write("banner.gif", SolidColorGif(384, 41, {kRedIndex, kBlueIndex}, 20)));
  const std::string shot = (folder.path() / "screen.png").string();
  for (bool at_once : {false, true}) {
    SCOPED_TRACE(at_once ? "the moment it exists" : "after it shows");
    XvfbServer server(Size{640, 480});
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    server.WatchWindowMaps();
    HostProcess host(server.display_name(), {"--banner", banner_gif, ZEL_BANNER_PLUGIN});
    ASSERT_TRUE(host.started());
    if (at_once) {
      ASSERT_TRUE(server.CloseNextCreatedWindow());
    }
    const std::optional<std::string> banner = host.LineStartingWith("banner window: ");
    ASSERT_TRUE(banner) << host.output_seen();
    // Shown only while it was there, at its own size.
    if (*banner != "banner window: closed before it was shown") {
      EXPECT_EQ(*banner, "banner window: shown at 220,360,620,460");
    }
    if (!at_once) {
      ASSERT_TRUE(server.CaptureWhen(
          shot, [](cairo_surface_t* screen) { return IsOneOf(PixelAt(screen, 370, 420), kRedPixel, kBluePixel); }));
      server.CloseWindows();
    }
    // The advert may hear of the close before the host has said what became of the banner.
    const std::string closed = "advert event 2: " + banner_gif;
    if (host.output_seen().find(closed + "\n") == std::string::npos) {
      EXPECT_EQ(host.LineStartingWith("advert event 2: "), closed) << host.output_seen();
    }
    SurfacePtr screen = server.CaptureWhen(
        shot, [](cairo_surface_t* pixels) { return !IsOneOf(PixelAt(pixels, 370, 420), kRedPixel, kBluePixel); });
    ASSERT_TRUE(screen);
    EXPECT_FALSE(IsOneOf(PixelAt(screen.get(), 370, 420), kRedPixel, kBluePixel)) << "the banner is still there";
    host.CloseInput();
    EXPECT_EQ(host.ExitCode(), 0) << host.output_seen();
  }
}

// White glyphs on blue with their light edges, as text drawn into a GIF has them: each pixel of the picture must
// show on the screen as the GIF has it, white included.
TEST(BannerHostX11Test, BackgroundWindowShowsEachPixelOfItsGifAsItIs) {
  XvfbServer server(Size{640, 480});
  ASSERT_TRUE(server.ok()) << "Xvfb did not start";
  TempFolder folder;
  const std::vector<GifColor> colors = {{255, 255, 255}, {0x0D, 0x47, 0xA1}, {0xC8, 0xDC, 0xF0}, {0, 0, 0}};
  // Columns of one colour each, so that the window's vertical stretch keeps every column as it is.
  constexpr int kWidth = 200;
  constexpr int kHeight = 100;
  constexpr uint8_t kColumns[] = {0, 0, 2, 1, 1, 2, 0, 1, 3, 1};
  GifWriter writer(kWidth, kHeight, colors);
  GifWriterFrame frame;
  frame.width = kWidth;
  frame.height = kHeight;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) frame.pixels.push_back(kColumns[x % std::size(kColumns)]);
  }
  writer.AddFrame(frame);
  const std::string background_gif = WideToUtf8(folder.Write("background.gif", writer.Finish()));
  const std::string shot = (folder.path() / "screen.png").string();
  auto expected = [&](int x) {
    const GifColor& color = colors[kColumns[x % std::size(kColumns)]];
    return 0xFF000000u | uint32_t{color.red} << 16 | uint32_t{color.green} << 8 | color.blue;
  };

  HostProcess host(server.display_name(), {"--background", background_gif, ZEL_BANNER_PLUGIN});
  ASSERT_TRUE(host.started());
  ASSERT_TRUE(host.LineStartingWith("background window: shown")) << host.output_seen();
  // Below the close button's row: the GIF's 100 rows stretched to the 143 of the window's client area.
  constexpr Rect kPicture{0, 16, kWidth, 159};
  SurfacePtr screen = server.CaptureWhen(
      shot, [&](cairo_surface_t* pixels) { return PixelAt(pixels, 3, kPicture.top) == expected(3); });
  ASSERT_TRUE(screen);
  int wrong = 0;
  for (int y = kPicture.top; y < kPicture.bottom; ++y) {
    for (int x = kPicture.left; x < kPicture.right; ++x) {
      const uint32_t shown = PixelAt(screen.get(), x, y);
      if (shown == expected(x)) continue;
      if (++wrong <= 5) ADD_FAILURE() << "at " << x << "," << y << " " << std::hex << shown << " for " << expected(x);
    }
  }
  EXPECT_EQ(wrong, 0);

  host.CloseInput();
  EXPECT_EQ(host.ExitCode(), 0) << host.output_seen();
}

}  // namespace
}  // namespace zel
