// A GIF player's window: the player's needs met by a window of the window layer. The window's thread only.
#pragma once

#include "background/player/gif_player_host.h"
#include "platform/window/window_messages.h"

namespace zel {

class WindowGifHost final : public GifPlayerHost {
 public:
  explicit WindowGifHost(WindowHandle window) : window_(window) {}

  std::optional<PixelSize> ClientSize() override;
  void ResizeWindow(PixelSize size) override;
  // The whole screen: the window layer knows of no panels.
  PixelSize WorkAreaSize() override;
  // The window's own pixels, whatever size is asked for: they always have the client size, and the window
  // finishes them when its size changes (WM_SIZE then asks every player for the new ones).
  cairo_surface_t* CreateTargetSurface(PixelSize size) override;
  bool IsOccluded() override;
  void SetTimer(unsigned id, unsigned period_ms) override;
  void KillTimer(unsigned id) override;
  void Invalidate() override;

 private:
  WindowHandle window_;
};

}  // namespace zel
