// The update window in the test process on the headless display, against a local update server: what its
// workers hand to the window's thread, and its buttons.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/window/window.h"
#include "platform/window/window_testing.h"
#include "tests/support/message_loop_thread.h"
#include "tests/support/scoped_environment_variable.h"
#include "tests/updater/download/update_fixture.h"
#include "toolkit/button.h"
#include "toolkit/label.h"
#include "toolkit/progress.h"
#include "toolkit/skin_archive.h"
#include "toolkit/tab_box.h"
#include "toolkit/toolkit.h"
#include "toolkit/ui_thread.h"
#include "updater/resources/updater_skin.h"
#include "updater/window/updater.h"

namespace zel {
namespace {

using namespace std::chrono_literals;

constexpr auto kLimit = 30s;

template <typename Condition>
bool WaitUntil(Condition condition) {
  auto deadline = std::chrono::steady_clock::now() + kLimit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

class UpdaterWindowTest : public UpdateFixture {
 protected:
  void SetUp() override {
    UseHeadlessDisplayForTesting();
    program_.Write("layout.txt", "layout of release 1");
    WriteLocalList("1", {Entry("layout.txt", "layout of release 1")});
    PublishList("2", {Publish("layout.txt", "layout of release 2")});
  }

  static ListEntry Entry(const std::string& name, const std::string& content) {
    ListEntry entry;
    entry.name = name;
    entry.md5 = Md5Of(content);
    entry.filesize = static_cast<std::int64_t>(content.size());
    return entry;
  }

  // Opens the skin and creates the window hidden on the loop's thread, as the program does.
  void CreateWindow() {
    ASSERT_TRUE(loop_.Run([this] {
      ASSERT_TRUE(ui::RegisterThread(ui::kThreadUi));
      auto skin = UpdaterSkinArchive();
      ASSERT_TRUE(ui::OpenSkinArchive(skin.data(), skin.size(), ""));
      ASSERT_TRUE(ui::Startup(ui::StartupOptions{}));
      updater_ = new Updater(L"", L"");
      window_ = updater_->Create(nullptr, L"ZelUpdater", 0xCE0000, 0);
      ASSERT_NE(window_, nullptr);
      updater_->CenterWindow();
      updater_->ShowWindow(false, true);
    }));
  }

  // Presses and releases the left button over the centre of a control.
  void Click(const std::wstring& name) {
    Rect place;
    ASSERT_TRUE(loop_.Run([&] { place = updater_->FindControl(name)->GetPos(); }));
    Rect window = GetWindowRect(window_);
    Point centre{window.left + (place.left + place.right) / 2, window.top + (place.top + place.bottom) / 2};
    SimulateMouse(MouseAction::kMove, centre);
    SimulateMouse(MouseAction::kPress, centre);
    SimulateMouse(MouseAction::kRelease, centre);
  }

  // Locks, launchers and the uninstall entry stay in the test's folders.
  TempFolder outside_;
  ScopedEnvironmentVariable runtime_{"XDG_RUNTIME_DIR", outside_.path().string()};
  ScopedEnvironmentVariable desktop_{"XDG_DESKTOP_DIR", (outside_.path() / "desktop").string()};
  ScopedEnvironmentVariable data_{"XDG_DATA_HOME", (outside_.path() / "data").string()};
  ScopedEnvironmentVariable registry_{"ZEL_REGISTRY_ROOT", (outside_.path() / "registry").string()};
  MessageLoopThread loop_;
  // Lives on the loop's thread until its window is destroyed.
  Updater* updater_ = nullptr;
  WindowHandle window_ = nullptr;
};

TEST_F(UpdaterWindowTest, DownloadEndsOnTheConfirmationPageWithItsProgressShown) {
  CreateWindow();
  EXPECT_FALSE(IsWindowVisible(window_));
  ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(window_); })) << log_.Text();

  ASSERT_TRUE(loop_.Run([&] {
    EXPECT_EQ(dynamic_cast<ui::TabBox*>(updater_->FindControl(L"tab_switch"))->GetCurSel(), 1);
    EXPECT_EQ(dynamic_cast<ui::Label*>(updater_->FindControl(L"value"))->GetText(), L"正在下载文件，已下载：100%");
    EXPECT_EQ(dynamic_cast<ui::Progress*>(updater_->FindControl(L"process"))->GetValue(), 100);
  }));
  EXPECT_EQ(program_.Read("Update/layout.txt"), "layout of release 2");

  Click(L"btn_later");
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(window_); }));
  EXPECT_EQ(loop_.Join(), 0);
  EXPECT_EQ(program_.Read("layout.txt"), "layout of release 1");
}

TEST_F(UpdaterWindowTest, ButtonsAreIgnoredOnceTheUpgradeRuns) {
  CreateWindow();
  ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(window_); })) << log_.Text();

  Click(L"btn_upgrade");
  Click(L"btn_upgrade");
  Click(L"btn_later");
  loop_.WaitIdle();
  EXPECT_TRUE(IsWindow(window_)) << "the window waits for the replacement";

  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(window_); })) << log_.Text();
  EXPECT_EQ(loop_.Join(), 0);
  EXPECT_EQ(program_.Read("layout.txt"), "layout of release 2");
  EXPECT_EQ(log_.Count("文件升级成功！！！"), 1) << log_.Text();
  EXPECT_EQ(log_.Count("开始更新文件"), 1) << "one replacement";
}

}  // namespace
}  // namespace zel
