/*
 * Forwards the class object's window function to the exported one; the reserved slot does nothing.
 */
#include "background/plugin/c_gif_manager.h"

#include "background/include/back_ground_exports.h"

namespace zel {

WindowHandle CGifManager::GetGifPlayerHwnd(std::vector<AdvInfoParas> adverts, WindowHandle parent) {
  return ::zel::GetGifPlayerHwnd(std::move(adverts), parent);
}

void CGifManager::Reserved() {}

}  // namespace zel
