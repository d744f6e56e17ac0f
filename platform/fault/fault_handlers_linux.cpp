#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <exception>

#include "platform/fault/fault_handlers.h"

namespace zel {

namespace {

constexpr std::array<int, 4> kFaultSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};

// Room for the handler's own frames; the system's minimum is smaller on some machines.
constexpr size_t kAlternateStackSize = 64 * 1024;

// One handler for the whole process, as sigaction allows only a plain function.
std::atomic<FaultHandler> installed_handler{nullptr};

// What the process had before the handler: where a failure that is not the handler's goes. Written while the handler
// is not in place, read by it.
std::array<struct sigaction, kFaultSignals.size()> earlier_actions{};
std::atomic<std::terminate_handler> earlier_terminate{nullptr};

size_t SignalIndex(int signal_number) {
  return static_cast<size_t>(std::find(kFaultSignals.begin(), kFaultSignals.end(), signal_number) -
                             kFaultSignals.begin());
}

// Hands the signal to the process's earlier handling, as if the handler had never been installed.
void PassOn(int signal_number, siginfo_t* info, void* context) {
  const struct sigaction& earlier = earlier_actions[SignalIndex(signal_number)];
  const bool sent = info->si_code <= 0;
  if (earlier.sa_flags & SA_SIGINFO) {
    earlier.sa_sigaction(signal_number, info, context);
    return;
  }
  if (earlier.sa_handler == SIG_IGN && sent) return;
  if (earlier.sa_handler != SIG_DFL && earlier.sa_handler != SIG_IGN) {
    earlier.sa_handler(signal_number);
    return;
  }
  // The default (a fault that the process ignores ends it too): the process ends by the signal. A fault comes again
  // when the handler returns; a sent signal is sent again, and taken once the handler returns.
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signal_number, &default_action, nullptr);
  if (sent) raise(signal_number);
}

void OnFaultSignal(int signal_number, siginfo_t* info, void* context) {
  // si_code > 0: the kernel raised it for what this thread did; otherwise another process (or thread) sent it.
  if (info->si_code > 0) installed_handler.load()();
  PassOn(signal_number, info, context);
}

void OnUncaughtException() {
  installed_handler.load()();
  if (std::terminate_handler earlier = earlier_terminate.load()) earlier();
  std::abort();
}

bool IsOurs(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) && action.sa_sigaction == OnFaultSignal;
}

bool IsDefault(const struct sigaction& action) {
  return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == SIG_DFL;
}

bool IsDefault(std::terminate_handler handler) {
  return handler == nullptr || handler == __gnu_cxx::__verbose_terminate_handler;
}

}  // namespace

struct SavedFaultHandlers::Dispositions {
  std::array<struct sigaction, kFaultSignals.size()> actions{};
  std::terminate_handler terminate = nullptr;
};

SavedFaultHandlers::SavedFaultHandlers() : dispositions_(std::make_unique<Dispositions>()) {}
SavedFaultHandlers::~SavedFaultHandlers() = default;
SavedFaultHandlers::SavedFaultHandlers(SavedFaultHandlers&&) noexcept = default;
SavedFaultHandlers& SavedFaultHandlers::operator=(SavedFaultHandlers&&) noexcept = default;

SavedFaultHandlers InstallFaultHandler(FaultHandler handler) {
  SavedFaultHandlers saved;
  installed_handler = handler;
  struct sigaction action {};
  action.sa_sigaction = OnFaultSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < kFaultSignals.size(); ++i) {
    struct sigaction current {};
    sigaction(kFaultSignals[i], nullptr, &current);
    // Still in place from an earlier install: what that one replaced stays the earlier handling.
    if (!IsOurs(current)) earlier_actions[i] = current;
    saved.dispositions_->actions[i] = earlier_actions[i];
    sigaction(kFaultSignals[i], &action, nullptr);
  }
  const std::terminate_handler replaced = std::set_terminate(OnUncaughtException);
  if (replaced != OnUncaughtException) earlier_terminate = replaced;
  saved.dispositions_->terminate = earlier_terminate;
  return saved;
}

void RestoreExistingFaultHandlers(const SavedFaultHandlers& saved) {
  for (size_t i = 0; i < kFaultSignals.size(); ++i) {
    const struct sigaction& action = saved.dispositions_->actions[i];
    if (!IsDefault(action)) sigaction(kFaultSignals[i], &action, nullptr);
  }
  if (!IsDefault(saved.dispositions_->terminate)) std::set_terminate(saved.dispositions_->terminate);
}

void RestoreAllFaultHandlers(const SavedFaultHandlers& saved) {
  for (size_t i = 0; i < kFaultSignals.size(); ++i) {
    struct sigaction current {};
    sigaction(kFaultSignals[i], nullptr, &current);
    if (IsOurs(current)) sigaction(kFaultSignals[i], &saved.dispositions_->actions[i], nullptr);
  }
  if (std::get_terminate() == OnUncaughtException) std::set_terminate(saved.dispositions_->terminate);
}

struct AlternateSignalStack::Previous {
  stack_t stack{};
};

AlternateSignalStack::AlternateSignalStack()
    : size_(std::max(kAlternateStackSize, static_cast<size_t>(sysconf(_SC_SIGSTKSZ)))),
      previous_(std::make_unique<Previous>()) {
  // Mapped rather than allocated: a thread that the fault handler ends never frees it, and nothing should count
  // that as a leak of the heap.
  memory_ = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory_ == MAP_FAILED) {
    memory_ = nullptr;
    return;
  }
  stack_t stack{};
  stack.ss_sp = memory_;
  stack.ss_size = size_;
  sigaltstack(&stack, &previous_->stack);
}

AlternateSignalStack::~AlternateSignalStack() {
  if (!memory_) return;
  sigaltstack(&previous_->stack, nullptr);
  munmap(memory_, size_);
}

void EndCurrentThread() {
  // pthread_exit would unwind through the faulting frames, which may be noexcept and abort the process; the raw
  // system call ends this thread alone.
  for (;;) syscall(SYS_exit, 0);
}

int CurrentSystemThreadId() { return static_cast<int>(syscall(SYS_gettid)); }

}  // namespace zel
