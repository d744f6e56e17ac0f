/*
 * Meets the GIF player's host needs by forwarding each call to the window layer for the one window
 * it holds: sizes, timers, repaints and the drawing surface.
 */
#include "background/windows/window_gif_host.h"

#include <chrono>

#include "platform/window/window.h"
#include "platform/window/window_timer.h"

namespace zel {

std::optional<PixelSize> WindowGifHost::ClientSize() {
  // A destroyed window has no size, so the player gets nullopt instead.
  if (!IsWindow(window_)) return std::nullopt;
  const Rect client = GetClientRect(window_);
  return PixelSize{client.Width(), client.Height()};
}

void WindowGifHost::ResizeWindow(PixelSize size) {
  const Rect place = GetWindowRect(window_);
  // The top left corner stays put; for example, a window at (10, 20) resized to 400 x 120 gets the
  // rect 10, 20, 410, 140.
  MoveWindow(window_, Rect{place.left, place.top, place.left + size.width, place.top + size.height});
  InvalidateWindow(window_);
}

PixelSize WindowGifHost::WorkAreaSize() {
  const Rect screen = GetScreenRect();
  return PixelSize{screen.Width(), screen.Height()};
}

cairo_surface_t* WindowGifHost::CreateTargetSurface(PixelSize) {
  cairo_surface_t* pixels = WindowSurface(window_);
  // The caller gets its own reference to the window's surface and must release it; null when the
  // window has none.
  return pixels ? cairo_surface_reference(pixels) : nullptr;
}

// Any window that is not visible counts as occluded.
bool WindowGifHost::IsOccluded() { return !IsWindowVisible(window_); }

void WindowGifHost::SetTimer(unsigned id, unsigned period_ms) {
  zel::SetTimer(window_, id, std::chrono::milliseconds(period_ms));
}

void WindowGifHost::KillTimer(unsigned id) { zel::KillTimer(window_, id); }

void WindowGifHost::Invalidate() { InvalidateWindow(window_); }

}  // namespace zel
