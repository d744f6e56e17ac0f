#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>

#include "platform/app/user_end.h"

namespace zel {

namespace {

constexpr std::array<int, 2> kEndSignals = {SIGINT, SIGTERM};

std::atomic<int> end_requested{-1};

void OnEndSignal(int) {
  // Any thread may take the signal; errno belongs to the code it interrupted.
  const int saved_errno = errno;
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t written = write(end_requested.load(), &one, sizeof one);
  errno = saved_errno;
}

// Input whose end the user chooses.
bool InputCanEnd() {
  struct stat status {};
  if (isatty(STDIN_FILENO)) return true;
  return fstat(STDIN_FILENO, &status) == 0 && (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode));
}

// Reads what comes in; true once the input has ended.
bool InputEnded() {
  char buffer[4096];
  const ssize_t read_bytes = read(STDIN_FILENO, buffer, sizeof buffer);
  return read_bytes == 0 || (read_bytes < 0 && errno != EINTR && errno != EAGAIN);
}

}  // namespace

void WaitForUserEnd() {
  const int event = eventfd(0, EFD_CLOEXEC);
  end_requested = event;
  std::array<struct sigaction, kEndSignals.size()> previous{};
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < kEndSignals.size(); ++i) sigaction(kEndSignals[i], &action, &previous[i]);

  std::array<pollfd, 2> descriptors{pollfd{event, POLLIN, 0}, pollfd{InputCanEnd() ? STDIN_FILENO : -1, POLLIN, 0}};
  for (;;) {
    if (poll(descriptors.data(), descriptors.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (descriptors[0].revents != 0) break;
    if (descriptors[1].revents != 0 && InputEnded()) break;
  }

  for (size_t i = 0; i < kEndSignals.size(); ++i) sigaction(kEndSignals[i], &previous[i], nullptr);
  end_requested = -1;
  if (event >= 0) close(event);
}

}  // namespace zel
