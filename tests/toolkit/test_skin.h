// A small skin for toolkit tests: global.xml, a language file and one window "Test/Test.xml" of
// 400 x 200 with a header (minimise button), and a tab box whose first page holds the label "value",
// the progress bar "process" (blue track, orange fill) and the buttons "btn_later" and "btn_upgrade".
#pragma once

#include <string>
#include <vector>

#include "platform/graphics/geometry.h"
#include "tests/support/zip_writer.h"
#include "toolkit/window_base.h"

namespace zel::ui {

inline constexpr uint32_t kTrackColor = 0xFF0000C0;
inline constexpr uint32_t kFillColor = 0xFFFF8000;
inline constexpr uint32_t kLaterColor = 0xFFE5E5E5;
inline constexpr uint32_t kUpgradeColor = 0xFFFF0000;
inline constexpr uint32_t kUpgradeHotColor = 0xFFB00000;
inline constexpr uint32_t kHeaderColor = 0xFF2040A0;
inline constexpr uint32_t kSecondPageColor = 0xFF00FF00;

// Places in client coordinates.
inline constexpr Rect kHeaderRect{0, 0, 400, 40};
inline constexpr Rect kMinimizeRect{370, 5, 400, 35};
inline constexpr Rect kLabelRect{10, 50, 390, 80};
inline constexpr Rect kProgressRect{10, 90, 210, 100};
inline constexpr Rect kLaterRect{10, 110, 90, 140};
inline constexpr Rect kUpgradeRect{110, 110, 190, 140};

// The bytes of a zip archive of the entries.
std::string ZipBytes(const std::vector<ZipEntry>& entries);

// The archive's bytes.
std::string MakeTestSkin();

// Opens the test skin and starts the toolkit on the calling thread.
bool StartTestToolkit();

// The test window; counts what reaches it. Create with new (the toolkit deletes it).
class TestWindow : public WindowBase {
 public:
  struct Counters {
    int upgrade_clicks = 0;
    int closes = 0;
    int last_close_code = -1;
    int destroyed = 0;
    int app_messages = 0;
  };
  explicit TestWindow(Counters* counters) : counters_(counters) {}
  ~TestWindow() override { ++counters_->destroyed; }

 protected:
  std::wstring GetSkinFolder() override { return L"Test"; }
  std::wstring GetSkinFile() override { return L"Test.xml"; }
  std::wstring GetWindowClassName() const override { return L"ZelToolkitTest"; }
  void InitWindow() override;
  LResult HandleMessage(uint32_t message, WParam wparam, LParam lparam, bool& handled) override;
  void OnClose(int close_code) override;

 private:
  Counters* counters_;
};

}  // namespace zel::ui
