// The banner window's thread: creates the window owned by the host's window, loads one player per advert, hands
// the window back, then rotates the adverts until the host posts WM_QUIT. Runs on its own thread.
#pragma once

#include <memory>
#include <vector>

#include "background/adv_info_paras.h"
#include "background/windows/window_hand_over.h"
#include "platform/window/window_messages.h"

namespace zel {

// Publishes the banner window, or null when an advert's GIF cannot be loaded, the list is empty, the module has
// crashed or no window can be made; returns when the thread's loop ends.
void BannerThreadMain(std::vector<AdvInfoParas> adverts, WindowHandle parent, const std::shared_ptr<HandOverSlot>& out);

}  // namespace zel
