#include "host/program/plugin_windows.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iostream>
#include <string>
#include <thread>
#include <utility>

#include "background/include/back_ground_exports.h"
#include "host/program/end_without_unloading.h"
#include "host/program/host_exit_code.h"
#include "platform/app/user_end.h"
#include "platform/text/wide_text.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "platform/window/window_messages.h"

namespace zel {

namespace {

// Where the host puts the banner: the bottom right corner of the screen, this far from its edges.
constexpr int kBannerMargin = 20;
// How long the host waits for a window thread to end after it posted WM_QUIT.
constexpr auto kWindowThreadEnd = std::chrono::seconds(20);

void PrintAdvertEvent(AdvInfoParas advert, int32_t event) {
  // One piece, as the line comes from a window thread while others may print.
  std::cout << "advert event " + std::to_string(event) + ": " + WideToUtf8(advert.impression_key) + "\n" << std::flush;
}

// The plug-in's own check of a GIF; null when it has none.
using GifCheckFunction = std::string (*)(const char* gif_path);

// " (FILE: reason)" when the plug-in says the GIF would not play, else nothing.
std::string WhyNotPlayed(GifCheckFunction check, const std::string& gif) {
  const std::string reason = check ? check(gif.c_str()) : "";
  return reason.empty() ? "" : " (" + gif + ": " + reason + ")";
}

// Why a window function gave no window: the display that could not be opened, else the first of its GIFs that would
// not play (a window stops at it), else nothing that the host can tell.
std::string WhyNoWindow(GifCheckFunction check, const std::vector<std::string>& gifs) {
  if (const std::string failure = DisplayFailure(); !failure.empty()) return " (" + failure + ")";
  for (const std::string& gif : gifs) {
    if (std::string reason = WhyNotPlayed(check, gif); !reason.empty()) return reason;
  }
  return " (the plug-in gave no window)";
}

// Ends a window's thread the way the client does and waits (a while) until it is gone; false when it is not.
bool EndWindowThread(WindowHandle window) {
  if (!PostMessage(window, WM_QUIT, 0, 0)) return !IsWindow(window);
  const auto deadline = std::chrono::steady_clock::now() + kWindowThreadEnd;
  while (IsWindow(window) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return !IsWindow(window);
}

}  // namespace

int ShowPluginWindows(const PluginHost& plugin, const std::vector<std::string>& banner_gifs,
                      const std::string& background_gif) {
  using BannerFunction = WindowHandle (*)(std::vector<AdvInfoParas>, WindowHandle);
  using BackgroundFunction = WindowHandle (*)(const char*, const char*);
  auto get_banner = reinterpret_cast<BannerFunction>(plugin.Symbol(kGetGifPlayerHwndSymbol));
  auto get_background = reinterpret_cast<BackgroundFunction>(plugin.Symbol(kGetBackGroundHwndSymbol));
  auto check = reinterpret_cast<GifCheckFunction>(plugin.Symbol(kWhyGifWouldNotPlaySymbol));
  if (!get_banner || !get_background) {
    std::cerr << "the plug-in does not export GetGifPlayerHwnd and GetBackGroundHwnd" << std::endl;
    return kSetupFailedExitCode;
  }
  bool all_made = true;
  std::vector<WindowHandle> windows;
  if (!background_gif.empty()) {
    WindowHandle background = get_background(background_gif.c_str(), "");
    // The window comes even when its GIF does not play; the user then sees nothing in it, and hears why.
    std::cout << "background window: "
              << (background ? "shown" + WhyNotPlayed(check, background_gif)
                             : "none" + WhyNoWindow(check, {background_gif}))
              << std::endl;
    if (background) windows.push_back(background);
    all_made &= background != nullptr;
  }
  if (!banner_gifs.empty()) {
    std::vector<AdvInfoParas> adverts;
    for (const std::string& gif : banner_gifs) {
      AdvInfoParas advert;
      advert.gif_path = Utf8ToWide(gif);
      advert.impression_key = advert.gif_path;
      advert.callback = PrintAdvertEvent;
      adverts.push_back(std::move(advert));
    }
    WindowHandle banner = get_banner(std::move(adverts), nullptr);
    if (banner) {
      // The screen that the banner is on: the host's own thread has no display.
      const Rect screen = GetWindowScreenRect(banner);
      const Rect size = GetWindowRect(banner);
      // A banner wider or higher than the screen less the margin keeps its top left corner on the screen.
      const int left = std::max(screen.left, screen.right - kBannerMargin - size.Width());
      const int top = std::max(screen.top, screen.bottom - kBannerMargin - size.Height());
      const Rect place{left, top, left + size.Width(), top + size.Height()};
      // Another program may close the window (a window manager's close) the moment it exists.
      if (MoveWindow(banner, place) && ShowWindow(banner, ShowCommand::kShowNoActivate)) {
        std::cout << "banner window: shown at " << place.left << "," << place.top << "," << place.right << ","
                  << place.bottom << std::endl;
        windows.push_back(banner);
      } else {
        std::cout << "banner window: closed before it was shown" << std::endl;
      }
    } else {
      std::cout << "banner window: none" << WhyNoWindow(check, banner_gifs) << std::endl;
    }
    all_made &= banner != nullptr;
  }
  if (!windows.empty()) WaitForUserEnd();
  bool all_ended = true;
  for (WindowHandle window : windows) all_ended &= EndWindowThread(window);
  if (!all_ended) EndWithoutUnloading("a window thread did not end", all_made ? kSuccessExitCode : kNoWindowExitCode);
  return all_made ? kSuccessExitCode : kNoWindowExitCode;
}

}  // namespace zel
