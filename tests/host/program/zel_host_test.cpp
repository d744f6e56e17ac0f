// The host program, run as the client would be, with the built data component.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/text/wide_text.h"
#include "tests/support/gif_writer.h"
#include "tests/support/temp_folder.h"

namespace zel {
namespace {

// Two frames of `width` x `height` that fill the screen in red, then blue.
std::string TwoFrameGif(int width, int height) {
  GifWriter writer(width, height, {{0, 0, 0}, {255, 0, 0}, {0, 0, 255}});
  for (uint8_t color : {1, 2}) {
    GifWriterFrame frame = SolidFrame(0, 0, std::min(width, 8), std::min(height, 4), color);
    frame.delay_centiseconds = 10;
    writer.AddFrame(frame);
  }
  return writer.Finish();
}

struct HostRun {
  int exit_code = -1;
  std::string output;
};

// The host's standard output, and its error output too unless `errors` is false.
HostRun RunHost(const std::string& arguments, bool errors = true) {
  HostRun run;
  // Headless whatever the developer's display, and input that ends at once: a host that shows windows ends then.
  std::string command =
      "true | env -u DISPLAY " + std::string(ZEL_HOST_PROGRAM) + " " + arguments + (errors ? " 2>&1" : " 2>/dev/null");
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  size_t read = 0;
  while ((read = fread(buffer, 1, sizeof(buffer), pipe)) > 0) run.output.append(buffer, read);
  int status = pclose(pipe);
  if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  return run;
}

TEST(ZelHostTest, LoadsThePluginAndDispatchesRequests) {
  TempFolder folder;
  folder.Write("profile.json", R"({"user": {"id": "10001"}, "markets": [{"code": 1, "name": "SH"}]})");
  HostRun run = RunHost("--profile " + folder.path().string() + "/profile.json --data-folder " +
                        folder.path().string() + " --request 50001 --request 50040 " + ZEL_DATACOM_PLUGIN);
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find("class object: 0x00000000\n"), std::string::npos) << run.output;
  // The earnings-scan picks are served; without an address their window still hears once, with a package.
  EXPECT_NE(run.output.find("request 50001: taken\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("notification: type 50001, message 32769, lparam 1, with a package\n"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("request 50040: declined\n"), std::string::npos) << run.output;
}

TEST(ZelHostTest, ShowsTheBannerPluginsWindowsUntilInputEnds) {
  TempFolder folder;
  const std::string gif = WideToUtf8(folder.Write("a.gif", TwoFrameGif(8, 4)));
  HostRun run = RunHost("--background " + gif + " --banner " + gif + " " + ZEL_BANNER_PLUGIN);
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find("class object: 0x00000000\nbackground window: shown\nbanner window: shown at "),
            std::string::npos)
      << run.output;
}

TEST(ZelHostTest, SaysWhyAGifDoesNotPlay) {
  TempFolder folder;
  const std::string good = WideToUtf8(folder.Write("good.gif", TwoFrameGif(8, 4)));
  const std::string whole = TwoFrameGif(8, 4);
  const struct {
    const char* name;
    std::string bytes;  // empty: no file at all
    const char* reason;
  } cases[] = {
      {"missing.gif", "", "missing"},
      {"text.gif", "just some text, long enough to be read as a header", "not a GIF"},
      {"huge.gif", TwoFrameGif(8192, 8192), "too large"},
      {"truncated.gif", whole.substr(0, whole.size() - 8), "truncated"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string gif =
        c.bytes.empty() ? (folder.path() / c.name).string() : WideToUtf8(folder.Write(c.name, c.bytes));
    const std::string why = " (" + gif + ": " + c.reason + ")\n";
    // The first of the banner's GIFs that does not play is named.
    HostRun banner = RunHost("--banner " + good + " --banner " + gif + " --banner " + good + " " + ZEL_BANNER_PLUGIN);
    EXPECT_EQ(banner.exit_code, 3) << banner.output;
    EXPECT_NE(banner.output.find("banner window: none" + why), std::string::npos) << banner.output;
    // The background window comes even then, and the host says why it shows nothing.
    HostRun background = RunHost("--background " + gif + " " + ZEL_BANNER_PLUGIN);
    EXPECT_EQ(background.exit_code, 0) << background.output;
    EXPECT_NE(background.output.find("background window: shown" + why), std::string::npos) << background.output;
  }
}

TEST(ZelHostTest, HelpGoesToStandardOutput) {
  HostRun help = RunHost("--help", false);
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(help.output.rfind("Usage: ZelHost [--profile FILE]", 0), 0u) << help.output;
  HostRun wrong = RunHost("--no-such-option", false);
  EXPECT_EQ(wrong.exit_code, 1);
  EXPECT_EQ(wrong.output, "");
}

TEST(ZelHostTest, ReportsWhatFails) {
  TempFolder folder;
  folder.Write("bad.json", "[]");
  struct Case {
    std::string arguments;
    int exit_code;
    std::string output;
  } cases[] = {
      {std::string("--class-id {gifplayer} ") + ZEL_DATACOM_PLUGIN, 2, "class object: 0x80004005"},
      {folder.path().string() + "/missing.so", 1, "missing.so"},
      {"--profile " + folder.path().string() + "/bad.json " + ZEL_DATACOM_PLUGIN, 1, "profile:"},
      {"--request fifty " + std::string(ZEL_DATACOM_PLUGIN), 1, "not a request type"},
      {"", 1, "Usage:"},
      {"--background " + folder.path().string() + "/missing.gif " + ZEL_DATACOM_PLUGIN, 2, "class object: 0x80004005"},
      {"--class-id {D9B6E3D6-9E6D-46C4-B302-91519E4E72B9} --banner x.gif " + std::string(ZEL_DATACOM_PLUGIN), 1,
       "does not export GetGifPlayerHwnd"},
  };
  for (const Case& c : cases) {
    HostRun run = RunHost(c.arguments);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.arguments << "\n" << run.output;
    EXPECT_NE(run.output.find(c.output), std::string::npos) << c.arguments << "\n" << run.output;
  }
}

}  // namespace
}  // namespace zel
