// The background window's thread: creates the visible, disabled window, plays one GIF in it, hands the window
// back and runs until the host posts WM_QUIT. Runs on its own thread.
#pragma once

#include <memory>
#include <string>

#include "background/windows/window_hand_over.h"

namespace zel {

// Publishes the window even when the GIF cannot be played; null only when no window can be made. The texts are
// UTF-8 (the system's narrow text).
void BackgroundThreadMain(const std::string& gif_path, const std::string& text,
                          const std::shared_ptr<HandOverSlot>& out);

}  // namespace zel
