// The window procedure that the banner and the background window share, and each window's own state (its
// players, which advert shows, whether the banner was closed), kept as the window's user data. The window's
// thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "background/player/gif_player.h"
#include "background/windows/window_gif_host.h"
#include "platform/window/window_messages.h"

namespace zel {

// Codes that an advert's callback receives.
enum AdvertEvent : int32_t { kAdvertClicked = 0, kAdvertClosed = 2, kAdvertImpression = 3 };

// The banner's rotation to its next advert.
inline constexpr unsigned kRotationTimer = 2;
inline constexpr std::chrono::milliseconds kRotationPeriod{15000};

struct GifWindowData {
  explicit GifWindowData(WindowHandle window) : host(window) {}

  WindowGifHost host;
  // In advert order; the background window's holds its one player.
  std::vector<std::unique_ptr<CGifPlayer>> players;
  size_t current = 0;
  // The close square was released: the window then answers every message with 1.
  bool closed = false;
};

// A close from outside (WM_CLOSE) reports the banner's close as its close square does and destroys the window; the
// window's thread then ends.
LResult GifWindowProc(WindowHandle window, uint32_t message, WParam wparam, LParam lparam);

// Hit areas of a point in client coordinates (mouse messages' lParam). The close square is the top right 16 x 16
// pixels; the click area the middle of the window; the rest is the drag area.
bool IsOnCloseButton(WindowHandle window, LParam lparam);
bool IsOutsideClickArea(WindowHandle window, LParam lparam);

}  // namespace zel
