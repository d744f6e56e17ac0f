// What a GIF player needs from the window it plays in: size, a surface to draw into, timers, repaints.
// Implemented by the window; called on the window's thread only.
#pragma once

#include <cairo.h>

#include <optional>

namespace zel {

struct PixelSize {
  int width = 0;
  int height = 0;
  bool operator==(const PixelSize&) const = default;
};

class GifPlayerHost {
 public:
  virtual ~GifPlayerHost() = default;

  // Size of the client area; nothing when the window is gone.
  virtual std::optional<PixelSize> ClientSize() = 0;
  // Gives the window this outer size, keeping its position, and repaints it.
  virtual void ResizeWindow(PixelSize size) = 0;
  // The part of the screen that windows may cover.
  virtual PixelSize WorkAreaSize() = 0;
  // A new 32-bit image surface of `size` pixels whose drawing the window shows; the caller owns the reference. Null or
  // a surface in an error state when the window cannot give one. The window finishes (cairo_surface_finish) a surface
  // that can no longer reach the screen, which makes the player ask for a new one.
  virtual cairo_surface_t* CreateTargetSurface(PixelSize size) = 0;
  // True while nothing of the window can be seen.
  virtual bool IsOccluded() = 0;
  // Starts or restarts timer `id` of the window with `period_ms`; periods below the system's minimum run at it.
  virtual void SetTimer(unsigned id, unsigned period_ms) = 0;
  virtual void KillTimer(unsigned id) = 0;
  // Asks for a repaint of the whole client area, without erasing.
  virtual void Invalidate() = 0;
};

}  // namespace zel
