// The banner plug-in's class object as its host sees it: GetClassObject hands it out for "{gifplayer}". The
// host's thread.
#pragma once

#include <vector>

#include "background/adv_info_paras.h"
#include "platform/com/c_unknown.h"
#include "platform/window/window_messages.h"

namespace zel {

class IGifManager : public CUnknown {
 public:
  // The same as the plug-in's export GetGifPlayerHwnd.
  virtual WindowHandle GetGifPlayerHwnd(std::vector<AdvInfoParas> adverts, WindowHandle parent) = 0;
  // Does nothing; it keeps its place among the operations.
  virtual void Reserved() = 0;
};

}  // namespace zel
