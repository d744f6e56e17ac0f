// What the banner and background window tests share: GIF files, adverts whose callbacks are recorded, and
// waiting for a window's thread. For tests.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "background/adv_info_paras.h"
#include "platform/graphics/geometry.h"
#include "platform/text/wide_text.h"
#include "platform/window/window_messages.h"
#include "tests/support/temp_folder.h"

namespace zel {

// Colour indexes of the test GIFs and the pixels they give on screen (0xAARRGGBB).
enum TestColor : uint8_t { kRedIndex = 1, kGreenIndex = 2, kBlueIndex = 3, kYellowIndex = 4 };
inline constexpr uint32_t kRedPixel = 0xFFFF0000;
inline constexpr uint32_t kGreenPixel = 0xFF00FF00;
inline constexpr uint32_t kBluePixel = 0xFF0000FF;
inline constexpr uint32_t kYellowPixel = 0xFFFFFF00;

// A GIF of `width` x `height` whose frames each fill it with one colour, shown `delay_centiseconds` each; loops
// without end. The window it plays in is 16 pixels wider and 59 higher.
std::string SolidColorGif(int width, int height, const std::vector<uint8_t>& colors, uint16_t delay_centiseconds = 10);

struct AdvertEventRecord {
  std::wstring name;  // the advert's text2
  int32_t event = -1;
  bool operator==(const AdvertEventRecord&) const = default;
};

inline void PrintTo(const AdvertEventRecord& record, std::ostream* out) {
  *out << "{" << WideToUtf8(record.name) << ", " << record.event << "}";
}

// Adverts whose callbacks write down what they receive, from any thread.
class AdvertEvents {
 public:
  AdvInfoParas Advert(const std::wstring& gif_path, const std::wstring& name, const std::wstring& impression_key);
  std::vector<AdvertEventRecord> Take();

 private:
  std::mutex mutex_;
  std::vector<AdvertEventRecord> events_;
};

// Lets the window's thread finish what is due; false after 10 s.
bool WaitForWindowThread(WindowHandle window);

// Posts WM_QUIT to the window's thread and waits (10 s at most) until the window has gone with it.
bool EndWindowThread(WindowHandle window);

// A point of the window in screen coordinates, from client coordinates.
Point ScreenPoint(WindowHandle window, int x, int y);

// The window's pixel at client (x, y) as 0xAARRGGBB; 0 when the window is gone.
uint32_t WindowPixel(WindowHandle window, int x, int y);

}  // namespace zel
