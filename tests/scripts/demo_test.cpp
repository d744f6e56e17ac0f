// The main job, scripts/demo, run headless as CI runs it: all three deliverables at work, and pictures that show
// them.

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/host_run.h"
#include "tests/support/temp_folder.h"

namespace zel {
namespace {

// Below the test's own time limit, so that the demo's clean-up still runs when it hangs.
constexpr char kDemoTimeLimit[] = "240";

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

TEST(DemoTest, UpdatesTheInstallationAsksTheDataComponentAndShowsTheWindows) {
  TempFolder folder;
  HostRun run = RunHost("", "TMPDIR=" + folder.path().string() + " ZEL_DEMO_BUILD=" + ZEL_BUILD_TREE + " timeout " +
                                kDemoTimeLimit + " " + ZEL_DEMO_SCRIPT);
  ASSERT_EQ(run.exit_code, 0) << run.output;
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

  std::filesystem::path work;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) work = entry.path();
  // The lines are cut; the whole records are in ZelHost's output.
  const std::string records = folder.Read(std::filesystem::relative(work / "zelhost-data.txt", folder.path()).string());
  for (const char* received : {R"("remindText" : "权限不足3天")", R"("menuCode" : "market")", R"("rank" : 12)"}) {
    EXPECT_NE(records.find(received), std::string::npos) << received << "\n" << records;
  }

  const std::filesystem::path shots = work / "screenshots";
  ASSERT_TRUE(std::filesystem::exists(shots / "1-confirmation.png")) << run.output;
  // The background window at the top left, the banner at the bottom right of the 1024 x 768 screen, in one of
  // its two frames.
  const Color kBackgroundBlue{0x0D, 0x47, 0xA1}, kBannerRed{0xE0, 0x3C, 0x31}, kBannerBlue{0x1E, 0x64, 0xC8};
  for (const char* picture : {"3-windows.png", "4-windows-next-frame.png"}) {
    SCOPED_TRACE(picture);
    EXPECT_GT(CountPixelsNear(shots / picture, 0, 0, 640, 220, kBackgroundBlue), 100);
    EXPECT_GT(CountPixelsNear(shots / picture, 512, 576, 1024, 768, kBannerRed) +
                  CountPixelsNear(shots / picture, 512, 576, 1024, 768, kBannerBlue),
              10000);
  }
}

}  // namespace
}  // namespace zel
