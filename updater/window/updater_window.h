// The update program's only window: hidden while the changed files download, then a confirmation page
// ("稍后升级" or "立即升级") and the progress of the replacement. It shows what the update (Updater) reports and
// hands it the user's choice. Created, used and destroyed on the UI thread (the toolkit's kThreadUi); the update's
// workers reach it only through tasks and messages posted there.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/window/window_messages.h"
#include "toolkit/window_base.h"

namespace zel {

class Updater;

namespace ui {
class Label;
class Progress;
class TabBox;
}  // namespace ui

// Posted without parameters for the update: close the window, or show the confirmation page.
inline constexpr uint32_t WM_UPDATER_CLOSE = WM_APP + 100;
inline constexpr uint32_t WM_UPDATER_READY = WM_APP + 101;

class UpdaterWindow : public ui::WindowBase {
 public:
  // `updater` is the update to show, not started yet: the window starts it once its controls are there.
  explicit UpdaterWindow(std::shared_ptr<Updater> updater);
  ~UpdaterWindow() override;

 protected:
  std::wstring GetSkinFolder() override;
  std::wstring GetSkinFile() override;
  std::wstring GetWindowClassName() const override;
  // Finds the controls, binds the buttons and starts the update's download.
  void InitWindow() override;
  LResult HandleMessage(uint32_t message, WParam wparam, LParam lparam, bool& handled) override;
  void OnClose(int close_code) override;

 private:
  // Hands the update's reports to the window's thread.
  class Observer;

  bool UpgradeButtonClick();
  void SelectPage(int page);
  void ShowProgress(const wchar_t* format, double done, double total);

  ui::Label* value_ = nullptr;
  ui::Progress* process_ = nullptr;
  ui::TabBox* tab_switch_ = nullptr;
  const std::shared_ptr<Updater> updater_;
  bool upgrade_started_ = false;
  // The update has recorded its outcome and asked for the close: from then on a close goes through.
  bool update_ended_ = false;
};

}  // namespace zel
