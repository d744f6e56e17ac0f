#include "updater/window/updater_window.h"

#include <functional>
#include <optional>
#include <string>

#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "toolkit/button.h"
#include "toolkit/label.h"
#include "toolkit/progress.h"
#include "toolkit/tab_box.h"
#include "toolkit/ui_thread.h"
#include "updater/flow/updater.h"
#include "updater/log/updater_log.h"
#include "updater/window/progress_text.h"

namespace zel {

namespace {

constexpr int kProgressPage = 0;
constexpr int kConfirmationPage = 1;
// The close code of every close that the window itself decides.
constexpr int kCloseCode = 1;

constexpr wchar_t kDownloadFormat[] = L"正在下载文件，已下载：%.0f%%";
constexpr wchar_t kUpgradeFormat[] = L"正在更新文件，已更新：%.0f%%";

}  // namespace

// The window may be gone while the update still runs (closed during the replacement), so the reports hold no
// pointer to it: changes go through a callable bound weakly on the window's thread, and messages to a handle that
// never names another window.
class UpdaterWindow::Observer final : public Updater::Observer {
 public:
  using Change = std::function<void(UpdaterWindow& window)>;
  using Changer = std::function<void(const Change&)>;

  Observer(Changer on_window, WindowHandle window) : on_window_(std::move(on_window)), window_(window) {}

  // Each phase reports from one worker thread, through its own filter.
  void OnProgress(Phase phase, double done, double total) override {
    const bool download = phase == Phase::kDownload;
    ProgressFilter& filter = download ? download_filter_ : upgrade_filter_;
    if (!filter.Shows(done, total)) return;
    const wchar_t* format = download ? kDownloadFormat : kUpgradeFormat;
    Post([format, done, total](UpdaterWindow& window) { window.ShowProgress(format, done, total); });
  }

  void OnReady() override {
    Post([](UpdaterWindow& window) { window.SelectPage(kConfirmationPage); });
    PostMessage(window_, WM_UPDATER_READY, 0, 0);
  }

  void OnEnded() override { PostMessage(window_, WM_UPDATER_CLOSE, 0, 0); }

 private:
  // Runs `change` on the window's thread, after everything posted before it; dropped once the window is gone.
  void Post(Change change) const {
    ui::PostTaskToThread(ui::kThreadUi, [on_window = on_window_, change = std::move(change)] { on_window(change); });
  }

  const Changer on_window_;
  const WindowHandle window_;
  ProgressFilter download_filter_{kDownloadFormat};
  ProgressFilter upgrade_filter_{kUpgradeFormat};
};

UpdaterWindow::UpdaterWindow(std::shared_ptr<Updater> updater) : updater_(std::move(updater)) {}

UpdaterWindow::~UpdaterWindow() = default;

std::wstring UpdaterWindow::GetSkinFolder() { return L"Updater"; }
std::wstring UpdaterWindow::GetSkinFile() { return L"Updater.xml"; }
std::wstring UpdaterWindow::GetWindowClassName() const { return L"ZelUpdater"; }

void UpdaterWindow::InitWindow() {
  value_ = dynamic_cast<ui::Label*>(FindControl(L"value"));
  process_ = dynamic_cast<ui::Progress*>(FindControl(L"process"));
  tab_switch_ = dynamic_cast<ui::TabBox*>(FindControl(L"tab_switch"));
  if (auto* upgrade = dynamic_cast<ui::Button*>(FindControl(L"btn_upgrade"))) {
    upgrade->AttachClick(ToWeakCallback([this](ui::Control*) { return UpgradeButtonClick(); }));
  }
  if (auto* later = dynamic_cast<ui::Button*>(FindControl(L"btn_later"))) {
    later->AttachClick(ToWeakCallback([this](ui::Control*) {
      // Once the upgrade runs, closing would leave the client stopped.
      if (!upgrade_started_) Close(kCloseCode);
      return true;
    }));
  }

  SelectPage(kProgressPage);
  auto observer =
      std::make_shared<Observer>(ToWeakCallback([this](const Observer::Change& change) { change(*this); }), GetHWND());
  updater_->Start(std::move(observer));
}

LResult UpdaterWindow::HandleMessage(uint32_t message, WParam, LParam, bool& handled) {
  handled = false;
  if (message == WM_UPDATER_READY) {
    if (!Updater::UpdateFolderExists()) {
      Close(kCloseCode);
      handled = true;
      return 0;
    }
    // Nobody could ever answer the page: end as "稍后升级" does, the downloaded files kept for the next run.
    if (!IsWindowInteractive(GetHWND())) {
      if (const std::string failure = DisplayFailure(); !failure.empty()) ZLOG_ERROR << "显示器无法使用：" << failure;
      ZLOG_ERROR << "没有可用的显示器（DISPLAY），无法显示升级确认页面，稍后升级";
      Close(kCloseCode);
      handled = true;
      return 0;
    }
    zel::ShowWindow(GetHWND(), ShowCommand::kRestore);
    ShowWindow(true, true);
  } else if (message == WM_UPDATER_CLOSE) {
    update_ended_ = true;
    Close(kCloseCode);
    handled = true;
  } else if (message == WM_CLOSE && upgrade_started_ && !update_ended_) {
    // Deferred, not lost: once clicked, the replacement ends whole, is recorded and the client runs again
    // before anything ends the window; the update's WM_UPDATER_CLOSE closes it then.
    handled = true;
  }
  return 0;
}

void UpdaterWindow::OnClose(int) { PostQuitMessage(0); }

bool UpdaterWindow::UpgradeButtonClick() {
  if (upgrade_started_) return true;
  switch (updater_->UpgradeButtonClick()) {
    case Updater::Answer::kIgnored:
      break;
    case Updater::Answer::kClose:
      Close(kCloseCode);
      break;
    case Updater::Answer::kEnded:
      upgrade_started_ = true;
      break;
    case Updater::Answer::kUpgrading:
      upgrade_started_ = true;
      // Stopping the client takes half a second or more: the progress page answers the click, not the end of the
      // stop.
      SelectPage(kProgressPage);
      ShowProgress(kUpgradeFormat, 0, 1);
      break;
  }
  return true;
}

void UpdaterWindow::SelectPage(int page) {
  if (tab_switch_) tab_switch_->SelectItem(page);
}

void UpdaterWindow::ShowProgress(const wchar_t* format, double done, double total) {
  std::optional<double> percent = ProgressPercent(done, total);
  if (!percent) return;
  if (value_) value_->SetText(ProgressText(format, *percent));
  if (process_) process_->SetValue(*percent);
}

}  // namespace zel
