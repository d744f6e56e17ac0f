// The main job, scripts/demo, run headless as CI runs it: all three deliverables at work, and pictures that show
// them.

#include <cairo.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/host_run.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wait_for.h"

extern char** environ;

namespace zel {
namespace {

// Below the test's own time limit, so that the demo's clean-up still runs when it hangs.
constexpr char kDemoTimeLimit[] = "240";

using namespace std::chrono_literals;

struct Color {
  int red;
  int green;
  int blue;
};

// Pixels of the PNG's area (left, top to right, bottom) within a few steps of `color`.
int CountPixelsNear(const std::filesystem::path& png, int left, int top, int right, int bottom, Color color) {
  cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
  int count = 0;
  if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    const int width = cairo_image_surface_get_width(image);
    const int height = cairo_image_surface_get_height(image);
    for (int y = top; y < std::min(bottom, height); ++y) {
      for (int x = left; x < std::min(right, width); ++x) {
        uint32_t pixel = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
        auto near = [](uint32_t channel, int wanted) { return std::abs(static_cast<int>(channel) - wanted) < 24; };
        count += near((pixel >> 16) & 0xFF, color.red) && near((pixel >> 8) & 0xFF, color.green) &&
                 near(pixel & 0xFF, color.blue);
      }
    }
  }
  cairo_surface_destroy(image);
  return count;
}

bool IsEmptyFolder(const std::filesystem::path& folder) {
  return std::filesystem::is_directory(folder) && std::filesystem::is_empty(folder);
}

// The demo's working folder under `temporary` (TMPDIR), empty when there is none.
std::filesystem::path WorkFolder(const std::filesystem::path& temporary) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(temporary, error)) {
    if (entry.path().filename().string().starts_with("zel-demo.")) return entry.path();
  }
  return {};
}

TEST(DemoTest, UpdatesTheInstallationAsksTheDataComponentAndShowsTheWindows) {
  TempFolder folder;
  const std::filesystem::path temporary = folder.path() / "tmp";
  const std::filesystem::path shots = folder.path() / "demo";
  std::filesystem::create_directories(temporary);
  HostRun run = RunHost("", "TMPDIR=" + temporary.string() + " ZEL_DEMO_OUTPUT=" + shots.string() + " ZEL_DEMO_BUILD=" +
                                ZEL_BUILD_TREE + " timeout " + kDemoTimeLimit + " " + ZEL_DEMO_SCRIPT);
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_TRUE(IsEmptyFolder(temporary)) << "the demo left its working folder";
  for (const char* printed : {
           "ZelUpdater exit code: 0\n",
           "(release 2)\n",
           "-- stock pools\n",
           "-- strategies\n",
           "-- membership and content\n",
           "  50004               earnings-scan stock detail             { \"data\" : { \"buildUpRate\" : 3.25,",
           "  QVColumnDynaRequest kept column menu, after the requests   { \"response\" : { \"items\" : [ {",
           "banner window: shown at ",
           "background window: shown\n",
       }) {
    EXPECT_NE(run.output.find(printed), std::string::npos) << printed << "\n" << run.output;
  }

  // The lines are cut; the whole records are in ZelHost's output.
  const std::string records = folder.Read("demo/zelhost-data.txt");
  for (const char* received : {R"("remindText" : "权限不足3天")", R"("menuCode" : "market")", R"("rank" : 12)"}) {
    EXPECT_NE(records.find(received), std::string::npos) << received << "\n" << records;
  }

  // The update window, 630 x 350, in the middle of the 1024 x 768 screen: the confirmation page with its red
  // "立即升级" button (80 x 30 at 335, 240), then the progress page with the bar (610 x 8 at 10, 234: a grey track
  // that fills from one red to a lighter one) and no button. Each page is white where the other has these.
  constexpr int kLeft = (1024 - 630) / 2, kTop = (768 - 350) / 2;
  const Color kButtonRed{0xE0, 0x31, 0x2B}, kButtonHotRed{0xF2, 0x52, 0x4C};
  const Color kTrack[] = {{0xE6, 0xE6, 0xE6}, {0xE0, 0x30, 0x2A}, {0xF3, 0x53, 0x4D}};
  auto button = [&](const char* picture) {
    int count = 0;
    for (Color color : {kButtonRed, kButtonHotRed}) {
      count += CountPixelsNear(shots / picture, kLeft + 335, kTop + 242, kLeft + 415, kTop + 270, color);
    }
    return count;
  };
  auto bar = [&](const char* picture) {
    int count = 0;
    for (Color color : kTrack) {
      count += CountPixelsNear(shots / picture, kLeft + 10, kTop + 234, kLeft + 620, kTop + 240, color);
    }
    return count;
  };
  EXPECT_GT(button("1-confirmation.png"), 1000);
  EXPECT_EQ(bar("1-confirmation.png"), 0);
  EXPECT_EQ(button("2-progress.png"), 0);
  EXPECT_GT(bar("2-progress.png"), 3000);

  // The background window at the top left, the banner at the bottom right: its first frame (red), then its
  // second (blue).
  const Color kBackgroundBlue{0x0D, 0x47, 0xA1}, kBannerRed{0xE0, 0x3C, 0x31}, kBannerBlue{0x1E, 0x64, 0xC8};
  const struct {
    const char* picture;
    Color shown;
    Color not_shown;
  } windows[] = {{"3-windows.png", kBannerRed, kBannerBlue}, {"4-windows-next-frame.png", kBannerBlue, kBannerRed}};
  // The banner's close button (a grey circle with a white cross) in the 16 x 16 square at its top right.
  const Color kCloseGrey{0x9E, 0x9E, 0x9E};
  int right = 0;
  int top = 0;
  const size_t shown_at = run.output.find("banner window: shown at ");
  ASSERT_NE(shown_at, std::string::npos);
  ASSERT_EQ(std::sscanf(run.output.c_str() + shown_at, "banner window: shown at %*d,%d,%d,", &top, &right), 2);
  for (const auto& shot : windows) {
    SCOPED_TRACE(shot.picture);
    EXPECT_GT(CountPixelsNear(shots / shot.picture, 0, 0, 640, 220, kBackgroundBlue), 100);
    EXPECT_GT(CountPixelsNear(shots / shot.picture, 512, 576, 1024, 768, shot.shown), 10000);
    EXPECT_EQ(CountPixelsNear(shots / shot.picture, 512, 576, 1024, 768, shot.not_shown), 0);
    EXPECT_GT(CountPixelsNear(shots / shot.picture, right - 16, top, right, top + 16, kCloseGrey), 80);
  }
}

// A display that is named but cannot be opened is said before anything runs.
TEST(DemoTest, ADisplayThatCannotBeOpenedIsNamedFirst) {
  int number = 900;
  while (number < 1000 && std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number))) ++number;
  const std::string display = ":" + std::to_string(number);
  TempFolder folder;
  const std::filesystem::path temporary = folder.path() / "tmp";
  std::filesystem::create_directories(temporary);
  HostRun run = RunHost("", "DISPLAY=" + display + " TMPDIR=" + temporary.string() + " ZEL_DEMO_OUTPUT=" +
                                (folder.path() / "demo").string() + " ZEL_DEMO_BUILD=" + ZEL_BUILD_TREE + " timeout " +
                                kDemoTimeLimit + " " + ZEL_DEMO_SCRIPT);
  EXPECT_EQ(run.exit_code, 1) << run.output;
  EXPECT_EQ(run.errors.rfind("the display " + display + " cannot be opened", 0), 0u) << run.errors;
  EXPECT_TRUE(IsEmptyFolder(temporary)) << "the demo began its work";
}

// Processes whose program lies below `folder`, even once that program was removed.
std::vector<pid_t> ProcessesRunningFrom(const std::filesystem::path& folder) {
  std::vector<pid_t> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
      continue;
    std::error_code unreadable;
    const std::string program = std::filesystem::read_symlink(entry.path() / "exe", unreadable).string();
    if (!unreadable && program.starts_with(folder.string() + "/")) found.push_back(std::stoi(name));
  }
  return found;
}

// Interrupted once its update server runs, or once its first client runs and its own display starts, the demo stops
// what it started and removes its working folder.
TEST(DemoTest, InterruptedDemoLeavesNothing) {
  struct Case {
    const char* name;
    const char* sign;  // in the working folder once the point is reached
  } cases[] = {{"UpdateServerRuns", "port"}, {"ClientRuns", "xvfb.log"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::filesystem::path temporary = folder.path() / "tmp";
    std::filesystem::create_directories(temporary);
    std::vector<std::string> environment{"TMPDIR=" + temporary.string(),
                                         "ZEL_DEMO_OUTPUT=" + (folder.path() / "demo").string(),
                                         std::string("ZEL_DEMO_BUILD=") + ZEL_BUILD_TREE};
    for (char** entry = environ; *entry; ++entry) {
      const std::string variable = *entry;
      if (!variable.starts_with("DISPLAY=") && !variable.starts_with("TMPDIR=")) environment.push_back(variable);
    }
    std::vector<char*> env;
    for (std::string& variable : environment) env.push_back(variable.data());
    env.push_back(nullptr);
    std::string script = ZEL_DEMO_SCRIPT;
    char* argv[] = {script.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    posix_spawnattr_setsigdefault(&attributes, &interrupt);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t demo = -1;
    ASSERT_EQ(posix_spawn(&demo, script.c_str(), &actions, &attributes, argv, env.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);

    std::filesystem::path work;
    const bool reached = WaitFor(
        [&] {
          work = WorkFolder(temporary);
          return !work.empty() && std::filesystem::exists(work / c.sign);
        },
        60s);
    kill(demo, SIGINT);
    int status = 0;
    const bool ended = WaitFor([&] { return waitpid(demo, &status, WNOHANG) == demo; }, 60s);
    if (!ended) {
      kill(demo, SIGKILL);
      waitpid(demo, &status, 0);
    }
    ASSERT_TRUE(reached) << "the demo did not get as far as " << c.sign;
    ASSERT_TRUE(ended);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << status;
    EXPECT_TRUE(IsEmptyFolder(temporary)) << "the demo left " << WorkFolder(temporary);
    const std::vector<pid_t> left = ProcessesRunningFrom(work);
    EXPECT_TRUE(left.empty()) << left.size() << " processes still run from " << work;
    for (pid_t pid : left) kill(pid, SIGKILL);
  }
}

}  // namespace
}  // namespace zel
