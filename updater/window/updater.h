// The update program's only window: hidden while the changed files download, then a confirmation page
// ("稍后升级" or "立即升级") and the progress of the replacement. Created, used and destroyed on the UI
// thread (the toolkit's kThreadUi); its download and upgrade workers reach it only through tasks posted there.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/lock/named_lock.h"
#include "platform/window/window_messages.h"
#include "toolkit/window_base.h"

namespace zel {

class Downloader;

namespace ui {
class Label;
class Progress;
class TabBox;
}  // namespace ui

// Posted without parameters by the workers: close the window, or show the confirmation page.
inline constexpr uint32_t WM_UPDATER_CLOSE = WM_APP + 100;
inline constexpr uint32_t WM_UPDATER_READY = WM_APP + 101;

class Updater : public ui::WindowBase {
 public:
  // `instanceLock` is the installation's lock that start-up took; it outlives the window and its workers.
  Updater(std::wstring processName, std::wstring mainProcessName, NamedLock& instanceLock);
  ~Updater() override;

 protected:
  std::wstring GetSkinFolder() override;
  std::wstring GetSkinFile() override;
  std::wstring GetWindowClassName() const override;
  // Finds the controls, binds the buttons and starts the download worker.
  void InitWindow() override;
  LResult HandleMessage(uint32_t message, WParam wparam, LParam lparam, bool& handled) override;
  void OnClose(int close_code) override;

 private:
  // A change of the window's controls, run on the window's thread.
  using WindowChange = std::function<void(Updater& window)>;
  // Runs a change on the window when it still exists; bound weakly to the window on its thread.
  using WindowChanger = std::function<void(const WindowChange&)>;

  // What a worker takes along. The window may be gone while a worker still runs (closed during the
  // replacement), so a worker holds no pointer to it: changes go through `onWindow`, bound weakly on the
  // window's thread, and messages go to `window`, a handle that never names another window.
  struct Work {
    std::wstring processName;
    std::wstring mainProcessName;
    WindowHandle window = nullptr;
    WindowChanger onWindow;
    std::shared_ptr<Downloader> downloader;
    NamedLock* instanceLock = nullptr;
  };

  Work MakeWork();
  // Runs `change` on the window's thread, after everything posted before it; dropped once the window is gone.
  static void PostToWindow(const WindowChanger& onWindow, WindowChange change);
  // A progress callable for a worker: shows (done, total) with `format` on the window's thread.
  static std::function<void(double, double)> ProgressDisplay(const WindowChanger& onWindow, const wchar_t* format);

  static void Download(const Work& work);
  // The upgrade worker: Replace(), then lets the process end (see OutcomeGuard).
  static void Upgrade(const Work& work);
  // Stops the client, replaces the files and ends with Finish().
  static void Replace(const Work& work);
  // Records the outcome, starts the client again unless the installation holds neither release whole or another
  // update program holds it now, and closes the window.
  static void Finish(const Work& work, bool ok, bool wholeRelease);
  // Starts the client, unless one already runs from the program folder (it could not be stopped) or the
  // installation is not `wholeRelease`.
  static void StartClient(const std::wstring& mainProcessName, bool wholeRelease);
  bool UpgradeButtonClick();

  void SelectPage(int page);
  void ShowProgress(const wchar_t* format, double done, double total);

  std::wstring process_name_;
  std::wstring main_process_name_;
  NamedLock& instance_lock_;
  ui::Label* value_ = nullptr;
  ui::Progress* process_ = nullptr;
  ui::TabBox* tab_switch_ = nullptr;
  std::shared_ptr<Downloader> downloader_;
  bool upgrade_started_ = false;
  // The worker has recorded its outcome and asked for the close: from then on a close goes through.
  bool worker_ended_ = false;
  NamedLock silent_updater_lock_;
};

}  // namespace zel
