#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/app/end_requests_linux.h"
#include "platform/app/user_end.h"

namespace zel {

namespace {

constexpr std::array<int, 3> kEndSignals = {SIGINT, SIGTERM, SIGHUP};

std::atomic<int> end_requested{-1};
// Once an EndRequestWatch took the requests: the descriptor that becomes readable at the first and stays so, as
// nobody reads it.
std::atomic<int> taken_requests{-1};

void OnEndSignal(int) {
  // Any thread may take the signal; errno belongs to the code it interrupted.
  const int saved_errno = errno;
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t written = write(end_requested.load(), &one, sizeof one);
  errno = saved_errno;
}

// Takes `signal_number` for `action`, keeping what it replaced in `previous`; false when it is left alone: a
// program started to outlive its terminal (nohup) keeps ignoring the hang-up.
bool TakeSignal(int signal_number, const struct sigaction& action, struct sigaction* previous) {
  struct sigaction current {};
  if (signal_number == SIGHUP && sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) {
    return false;
  }
  return sigaction(signal_number, &action, previous) == 0;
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

// Polls until one of `descriptors` is readable, retrying when a signal interrupts; false when poll fails.
template <size_t N>
bool PollReadable(std::array<pollfd, N>& descriptors) {
  for (;;) {
    if (poll(descriptors.data(), descriptors.size(), -1) >= 0) return true;
    if (errno != EINTR) return false;
  }
}

// The descriptor that the requests make readable, taking them for the rest of the process at the first call.
int TakeEndRequests() {
  if (taken_requests >= 0) return taken_requests;
  const int event = eventfd(0, EFD_CLOEXEC);
  if (event < 0) return -1;
  end_requested = event;
  taken_requests = event;
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  for (int signal_number : kEndSignals) TakeSignal(signal_number, action, nullptr);
  return event;
}

}  // namespace

int TakenEndRequests() { return taken_requests; }

void RequestEnd() { OnEndSignal(0); }

void WaitForUserEnd() {
  if (const int taken = taken_requests; taken >= 0) {
    std::array<pollfd, 2> descriptors{pollfd{taken, POLLIN, 0}, pollfd{InputCanEnd() ? STDIN_FILENO : -1, POLLIN, 0}};
    while (PollReadable(descriptors) && descriptors[0].revents == 0) {
      if (descriptors[1].revents != 0 && InputEnded()) break;
    }
    return;
  }
  const int event = eventfd(0, EFD_CLOEXEC);
  end_requested = event;
  std::array<struct sigaction, kEndSignals.size()> previous{};
  std::array<bool, kEndSignals.size()> taken{};
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < kEndSignals.size(); ++i) taken[i] = TakeSignal(kEndSignals[i], action, &previous[i]);

  std::array<pollfd, 2> descriptors{pollfd{event, POLLIN, 0}, pollfd{InputCanEnd() ? STDIN_FILENO : -1, POLLIN, 0}};
  while (PollReadable(descriptors) && descriptors[0].revents == 0) {
    if (descriptors[1].revents != 0 && InputEnded()) break;
  }

  for (size_t i = 0; i < kEndSignals.size(); ++i) {
    if (taken[i]) sigaction(kEndSignals[i], &previous[i], nullptr);
  }
  end_requested = -1;
  if (event >= 0) close(event);
}

struct EndRequestWatch::Watcher {
  int requests = -1;
  // Readable once the watch goes.
  int stop = -1;
  std::thread thread;
};

EndRequestWatch::EndRequestWatch(std::function<void()> on_end) : watcher_(std::make_unique<Watcher>()) {
  watcher_->requests = TakeEndRequests();
  watcher_->stop = eventfd(0, EFD_CLOEXEC);
  if (watcher_->requests < 0 || watcher_->stop < 0) return;
  try {
    watcher_->thread = std::thread([requests = watcher_->requests, stop = watcher_->stop, on_end = std::move(on_end)] {
      std::array<pollfd, 2> descriptors{pollfd{requests, POLLIN, 0}, pollfd{stop, POLLIN, 0}};
      if (PollReadable(descriptors) && descriptors[1].revents == 0 && descriptors[0].revents != 0) on_end();
    });
  } catch (const std::system_error&) {
    close(watcher_->stop);
    throw;
  }
}

EndRequestWatch::~EndRequestWatch() {
  if (watcher_->stop >= 0) {
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t written = write(watcher_->stop, &one, sizeof one);
  }
  if (watcher_->thread.joinable()) watcher_->thread.join();
  if (watcher_->stop >= 0) close(watcher_->stop);
}

}  // namespace zel
