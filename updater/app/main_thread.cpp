/*
 * Sets up and tears down the update program's UI thread. Init registers the thread, opens the
 * embedded skin archive and starts the toolkit before it creates the update window, so the
 * window's resources are in place first. Cleanup releases the instance lock, then closes the skin
 * archive, shuts the toolkit down and unregisters the thread.
 */
#include "updater/app/main_thread.h"

#include <string>

#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "toolkit/skin_archive.h"
#include "toolkit/toolkit.h"
#include "updater/log/updater_log.h"
#include "updater/resources/updater_skin.h"
#include "updater/window/updater_window.h"

namespace zel {

namespace {

// A title bar, system menu, resizable frame and minimize box, with no maximize box.
constexpr uint32_t kWindowStyle = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;

}  // namespace

MainThread::MainThread(std::shared_ptr<Updater> updater, NamedLock& instanceLock)
    : UiThread("MainThread"), updater_(std::move(updater)), instance_lock_(instanceLock) {}

void MainThread::Init() {
  ui::RegisterThread(ui::kThreadUi);
  auto skin = UpdaterSkinArchive();
  ui::OpenSkinArchive(skin.data(), skin.size(), "");
  ui::Startup(ui::StartupOptions{.resource_path = "resources/", .theme = "themes/default", .language = "lang/zh_CN"});

  const std::string frame(55, '*');
  ZLOG_INFO << frame << "开始执行下载升级" << frame;

  // Allocated with new; this code deletes it only when Create fails.
  auto* updater = new UpdaterWindow(updater_);
  WindowHandle window = updater->Create(nullptr, L"ZelUpdater", kWindowStyle, 0, true, Rect{});
  if (!window) {
    // Without a window nothing would ever end the loop.
    ZLOG_ERROR << "创建升级窗口失败";
    delete updater;
    PostQuitMessage(0);
    return;
  }
  updater->CenterWindow();
  updater->ShowWindow(false, true);
  SetWindowTopmost(window, true);
}

void MainThread::Cleanup() {
  instance_lock_.Release();
  ui::CloseSkinArchive();
  ui::Shutdown();
  ui::UnregisterThread();
}

}  // namespace zel
