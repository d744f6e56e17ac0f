// The banner as the client shows it: the real host program ZelHost loads libZelBackGround.so and shows one GIF
// advert in a real X11 window on an Xvfb server of its own; what that costs in CPU time, the X server's included,
// until the server has shown a given number of frames. One thread.
#pragma once

#include <filesystem>
#include <string>

namespace zel {

struct WindowPlay {
  std::string error;  // empty when the run went through
  unsigned frames_shown = 0;
  double host_us = 0;    // ZelHost, every thread: its main thread and the banner's (window, opening, frames)
  double server_us = 0;  // Xvfb, from ZelHost's start to the last frame counted
};

// `host_folder` holds a copy of ZelHost and the close button's image under it, as an installation has them.
void PrepareHostFolder(const std::filesystem::path& host_folder);

// Plays `gif` until the X server has been asked to show `frames` frames of the banner window.
WindowPlay PlayInWindow(const std::filesystem::path& host_folder, const std::string& gif, unsigned frames);

}  // namespace zel
