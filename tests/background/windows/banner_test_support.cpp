/*
 * Builds the test GIF files, adverts whose callbacks record each event under a mutex, and helpers
 * that wait for or end a window's thread and read its place and pixels.
 */
#include "tests/background/windows/banner_test_support.h"

#include <utility>

#include "platform/graphics/drawing.h"
#include "platform/window/window.h"
#include "platform/window/window_testing.h"
#include "tests/support/gif_writer.h"
#include "tests/support/wait_for.h"

namespace zel {

namespace {

constexpr std::chrono::seconds kLimit{10};

// Index 0 is black; the TestColor indexes 1 to 4 pick red, green, blue and yellow from this order.
const std::vector<GifColor> kPalette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};

}  // namespace

std::string SolidColorGif(int width, int height, const std::vector<uint8_t>& colors, uint16_t delay_centiseconds) {
  GifWriter writer(width, height, kPalette);
  // One full-size frame per entry, so {kRedIndex, kBlueIndex} alternates two frames.
  for (uint8_t color : colors) {
    GifWriterFrame frame = SolidFrame(0, 0, width, height, color);
    frame.delay_centiseconds = delay_centiseconds;
    writer.AddFrame(frame);
  }
  return writer.Finish();
}

AdvInfoParas AdvertEvents::Advert(const std::wstring& gif_path, const std::wstring& name,
                                  const std::wstring& impression_key) {
  AdvInfoParas advert;
  advert.gif_path = gif_path;
  advert.text2 = name;
  advert.impression_key = impression_key;
  // Captures this, so the AdvertEvents must outlive every call; it records text2, not the GIF
  // path.
  advert.callback = [this](AdvInfoParas record, int32_t event) {
    std::lock_guard lock(mutex_);
    events_.push_back({record.text2, event});
  };
  return advert;
}

std::vector<AdvertEventRecord> AdvertEvents::Take() {
  std::lock_guard lock(mutex_);
  // Hands back everything recorded and leaves the list empty, so each event is taken once.
  return std::exchange(events_, {});
}

bool WaitForWindowThread(WindowHandle window) {
  const ThreadId thread = WindowThread(window);
  return thread != 0 && WaitUntilIdle(thread, kLimit);
}

bool EndWindowThread(WindowHandle window) {
  // If the post fails, a window already gone still counts as ended.
  if (!PostMessage(window, WM_QUIT, 0, 0)) return !IsWindow(window);
  return WaitFor([&] { return !IsWindow(window); }, kLimit);
}

Point ScreenPoint(WindowHandle window, int x, int y) {
  // Offsets are added to the window rectangle's top-left corner.
  const Rect place = GetWindowRect(window);
  return Point{place.left + x, place.top + y};
}

uint32_t WindowPixel(WindowHandle window, int x, int y) {
  SurfacePtr pixels = CopyWindowPixels(window);
  return pixels ? PixelAt(pixels.get(), x, y) : 0;
}

}  // namespace zel
