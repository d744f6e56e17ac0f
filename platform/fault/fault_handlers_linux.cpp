#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <atomic>

#include "platform/fault/fault_handlers.h"

namespace zel {

namespace {

constexpr std::array<int, 4> kFaultSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};

// One handler for the whole process, as sigaction allows only a plain function.
std::atomic<FaultHandler> installed_handler{nullptr};

void OnFaultSignal(int) { installed_handler.load()(); }

}  // namespace

struct SavedFaultHandlers::Dispositions {
  std::array<struct sigaction, kFaultSignals.size()> actions{};
};

SavedFaultHandlers::SavedFaultHandlers() : dispositions_(std::make_unique<Dispositions>()) {}
SavedFaultHandlers::~SavedFaultHandlers() = default;
SavedFaultHandlers::SavedFaultHandlers(SavedFaultHandlers&&) noexcept = default;
SavedFaultHandlers& SavedFaultHandlers::operator=(SavedFaultHandlers&&) noexcept = default;

SavedFaultHandlers InstallFaultHandler(FaultHandler handler) {
  SavedFaultHandlers saved;
  installed_handler = handler;
  struct sigaction action {};
  action.sa_handler = OnFaultSignal;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < kFaultSignals.size(); ++i) {
    sigaction(kFaultSignals[i], &action, &saved.dispositions_->actions[i]);
  }
  return saved;
}

void RestoreFaultHandlers(const SavedFaultHandlers& saved) {
  for (size_t i = 0; i < kFaultSignals.size(); ++i) {
    sigaction(kFaultSignals[i], &saved.dispositions_->actions[i], nullptr);
  }
}

void EndCurrentThread() {
  // pthread_exit would unwind through the faulting frames, which may be noexcept and abort the process; the raw
  // system call ends this thread alone.
  for (;;) syscall(SYS_exit, 0);
}

int CurrentSystemThreadId() { return static_cast<int>(syscall(SYS_gettid)); }

}  // namespace zel
