#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>

#include "platform/window/display_backend.h"
#include "platform/window/display_lost.h"

namespace zel {

namespace {

struct LostDisplayChoice {
  std::mutex mutex;
  DisplayLostHandler handler;
};

// Never destroyed: a display may be lost while the process exits.
LostDisplayChoice& Choice() {
  static auto* choice = new LostDisplayChoice;
  return *choice;
}

std::atomic<bool> display_lost{false};

// The name comes from the environment: control characters are written as \xNN so that none reaches the terminal.
std::string Printable(const std::string& text) {
  std::string printable;
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F || c == '\\') {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      printable += escaped;
    } else {
      printable += static_cast<char>(c);
    }
  }
  return printable;
}

}  // namespace

void SetDisplayLostHandler(DisplayLostHandler handler) {
  std::lock_guard lock(Choice().mutex);
  Choice().handler = std::move(handler);
}

void EndForLostDisplay(const std::string& display_name, int exit_code) {
  const std::string line = "X display lost: " + Printable(display_name) + "\n";
  // Written whole in one call as a rule, so that no other thread's output cuts the line.
  for (size_t written = 0; written < line.size();) {
    const ssize_t result = write(STDERR_FILENO, line.data() + written, line.size() - written);
    if (result < 0 && errno == EINTR) continue;
    if (result <= 0) break;
    written += static_cast<size_t>(result);
  }
  _exit(exit_code);
}

void DisplayLost(const std::string& display_name) {
  if (display_lost.exchange(true)) {
    // The first thread ends the process; this one must not go on with a dead display meanwhile.
    for (;;) pause();
  }
  DisplayLostHandler handler;
  {
    std::lock_guard lock(Choice().mutex);
    handler = Choice().handler;
  }
  if (handler) handler(display_name);
  EndForLostDisplay(display_name, kDefaultDisplayLostExitCode);
}

}  // namespace zel
