#include <cstdlib>

#include "platform/window/display_backend.h"

namespace zel {

namespace {

std::mutex choice_mutex;
std::optional<std::string> chosen_display;

}  // namespace

void ChooseDisplay(std::optional<std::string> display_name) {
  std::lock_guard lock(choice_mutex);
  chosen_display = std::move(display_name);
}

std::unique_ptr<DisplayBackend> OpenDisplayBackend() {
  std::string name;
  bool headless_chosen = false;
  {
    std::lock_guard lock(choice_mutex);
    if (chosen_display) {
      name = *chosen_display;
      headless_chosen = name.empty();
    } else if (const char* display = std::getenv("DISPLAY")) {
      name = display;
    }
  }
  if (!name.empty()) {
    if (auto x11 = CreateX11Backend(name)) return x11;
  }
  return CreateHeadlessBackend(headless_chosen);
}

}  // namespace zel
