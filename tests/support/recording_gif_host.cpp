/*
 * Stands in for the player's window, recording each size, surface, timer and repaint request for
 * tests to inspect.
 */
#include "tests/support/recording_gif_host.h"

namespace zel {

std::optional<PixelSize> RecordingGifHost::ClientSize() {
  if (window_gone) return std::nullopt;
  return client;
}

void RecordingGifHost::ResizeWindow(PixelSize size) {
  resizes.push_back(size);
  client = size;
}

cairo_surface_t* RecordingGifHost::CreateTargetSurface(PixelSize size) {
  target_sizes.push_back(size);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height);
  // The extra reference held in targets keeps each surface readable through target() after the
  // caller drops its own.
  targets.emplace_back(cairo_surface_reference(surface));
  return surface;
}

void RecordingGifHost::SetTimer(unsigned id, unsigned period_ms) {
  if (id != CGifPlayer::kAnimationTimer) return;
  timer_periods.push_back(period_ms);
  timer_running = true;
}

void RecordingGifHost::KillTimer(unsigned id) {
  if (id == CGifPlayer::kAnimationTimer) timer_running = false;
}

}  // namespace zel
