// A window stand-in for GIF player tests and benchmarks: image surfaces as drawing targets, a client size that
// follows ResizeWindow, and a record of timers, resizes and repaints. One thread.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "background/player/gif_player.h"
#include "background/player/gif_player_host.h"
#include "platform/graphics/drawing.h"

namespace zel {

class RecordingGifHost : public GifPlayerHost {
 public:
  std::optional<PixelSize> ClientSize() override;
  void ResizeWindow(PixelSize size) override;
  PixelSize WorkAreaSize() override { return work_area; }
  cairo_surface_t* CreateTargetSurface(PixelSize size) override;
  bool IsOccluded() override { return occluded; }
  void SetTimer(unsigned id, unsigned period_ms) override;
  void KillTimer(unsigned id) override;
  void Invalidate() override { ++invalidations; }

  // The surface handed out last.
  cairo_surface_t* target() const { return targets.empty() ? nullptr : targets.back().get(); }

  PixelSize client;
  PixelSize work_area{1920, 1080};
  bool window_gone = false;
  bool occluded = false;
  std::vector<PixelSize> resizes;
  std::vector<PixelSize> target_sizes;
  std::vector<SurfacePtr> targets;      // every surface handed out
  std::vector<unsigned> timer_periods;  // each SetTimer of the animation timer, in order
  bool timer_running = false;
  int invalidations = 0;
};

}  // namespace zel
