#include "background/windows/banner_thread.h"

#include <chrono>
#include <thread>

#include "background/windows/crash_guard.h"
#include "background/windows/gif_window.h"
#include "platform/window/timer_clock.h"
#include "platform/window/window.h"
#include "platform/window/window_timer.h"

namespace zel {

namespace {

using namespace std::chrono_literals;

constexpr wchar_t kBannerClass[] = L"ZelGifWnd";
constexpr wchar_t kBannerTitle[] = L"PlayGif";
constexpr uint32_t kBlack = 0x000000;
// How long a banner keeps the crash guard in force.
constexpr auto kGuardPeriod = 100000ms;
// A crashed banner thread only idles until the host ends it.
constexpr auto kCrashedPause = 10000ms;

// Loads every advert into a player of the window; false at the first GIF that cannot be played (the adverts after
// it get none).
bool LoadAdverts(std::vector<AdvInfoParas>& adverts, GifWindowData& data) {
  for (AdvInfoParas& advert : adverts) {
    auto player = std::make_unique<CGifPlayer>(&data.host);
    if (player->LoadGif(advert.gif_path) != GifResult::kOk) return false;
    player->SetAdvert(std::move(advert));
    data.players.push_back(std::move(player));
  }
  return !data.players.empty();
}

void RunBannerLoop(std::chrono::steady_clock::time_point start) {
  bool guard_restored = false;
  Message message;
  while (GetMessage(message)) {
    if (CrashGuardTripped()) {
      std::this_thread::sleep_for(kCrashedPause);
      continue;
    }
    if (!guard_restored && CurrentTimerClock().Now() - start > kGuardPeriod) {
      RestoreCrashGuardPrevious();
      guard_restored = true;
    }
    DispatchMessage(message);
  }
}

}  // namespace

void BannerThreadMain(std::vector<AdvInfoParas> adverts, WindowHandle parent,
                      const std::shared_ptr<HandOverSlot>& out) {
  InstallCrashGuard();
  RegisterWindowClass(WindowClass{kBannerClass, GifWindowProc, CursorShape::kArrow});
  WindowHandle window = CreateWindow(kBannerClass, kBannerTitle, WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                                     WS_EX_NOACTIVATE | WS_EX_LAYERED, Rect{}, parent);
  if (!window) {
    PublishWindow(*out, nullptr);
    return;
  }
  SetCrashGuardBannerWindow(window);

  auto data = std::make_unique<GifWindowData>(window);
  // A banner that is not published stays hidden and goes with its thread.
  if (!LoadAdverts(adverts, *data) || CrashGuardTripped()) {
    PublishWindow(*out, nullptr);
    return;
  }
  // Each GIF sized the window as it loaded: every player now draws into the window's final pixels.
  const Rect client = GetClientRect(window);
  for (auto& player : data->players) player->ResizeTarget(PixelSize{client.Width(), client.Height()});
  SetLayeredWindowAttributes(window, kBlack, std::nullopt);
  SetWindowUserData(window, data.get());
  SetTimer(window, kRotationTimer, kRotationPeriod);
  // The banner's life starts before the host can see it.
  const auto start = CurrentTimerClock().Now();
  if (PublishWindow(*out, window)) RunBannerLoop(start);
  SetWindowUserData(window, nullptr);
}

}  // namespace zel
