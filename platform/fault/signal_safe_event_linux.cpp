/*
 * Implements the event with a Linux eventfd. Set adds one to its counter with write, and Wait's
 * blocking read returns the counter and resets it to zero, which is why several sets count as one.
 */
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

#include "platform/fault/signal_safe_event.h"

namespace zel {

SignalSafeEvent::SignalSafeEvent() : descriptor_(eventfd(0, EFD_CLOEXEC)) {
  if (descriptor_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

SignalSafeEvent::~SignalSafeEvent() { close(descriptor_); }

void SignalSafeEvent::Set() const noexcept {
  // write() is async-signal-safe; errno belongs to the interrupted code and must survive.
  const int saved_errno = errno;
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t written = write(descriptor_, &one, sizeof one);
  errno = saved_errno;
}

void SignalSafeEvent::Wait() const {
  uint64_t count = 0;
  // Only a read cut short by a signal is retried; any other failure also ends the wait.
  while (read(descriptor_, &count, sizeof count) < 0 && errno == EINTR) {
  }
}

}  // namespace zel
