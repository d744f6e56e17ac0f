// The banner plug-in's class object. Any thread may hold and release it; its window function runs on the
// caller's thread like the export.
#pragma once

#include "background/include/gif_manager.h"

namespace zel {

class CGifManager final : public IGifManager {
 public:
  WindowHandle GetGifPlayerHwnd(std::vector<AdvInfoParas> adverts, WindowHandle parent) override;
  void Reserved() override;
};

}  // namespace zel
