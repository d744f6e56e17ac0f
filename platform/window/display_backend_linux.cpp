#include <atomic>
#include <cstdlib>

#include "platform/window/display_backend.h"
#include "platform/window/window.h"

namespace zel {

namespace {

std::mutex choice_mutex;
std::optional<std::string> chosen_display;
std::string last_failure;
std::atomic<bool> headless_allowed{false};

void RecordDisplayFailure(const std::string& failure) {
  std::lock_guard lock(choice_mutex);
  last_failure = failure;
}

}  // namespace

std::string DisplayFailure() {
  std::lock_guard lock(choice_mutex);
  return last_failure;
}

void AllowHeadlessWindowsWithoutDisplay(bool allowed) { headless_allowed = allowed; }

bool HeadlessWindowsAllowedWithoutDisplay() { return headless_allowed; }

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
  if (name.empty()) return CreateHeadlessBackend(headless_chosen);
  if (auto x11 = CreateX11Backend(name)) return x11;
  RecordDisplayFailure("display " + name + " cannot be opened: " + WhyX11DisplayCannotOpen(name));
  return CreateHeadlessBackend(false, /*stands_in=*/true);
}

}  // namespace zel
