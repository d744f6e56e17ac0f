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

void OnFaultSignal(int) { installed_handler.load()(); }

void OnUncaughtException() {
  installed_handler.load()();
  std::abort();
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
  action.sa_handler = OnFaultSignal;
  action.sa_flags = SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < kFaultSignals.size(); ++i) {
    sigaction(kFaultSignals[i], &action, &saved.dispositions_->actions[i]);
  }
  saved.dispositions_->terminate = std::set_terminate(OnUncaughtException);
  return saved;
}

void RestoreExistingFaultHandlers(const SavedFaultHandlers& saved) {
  for (size_t i = 0; i < kFaultSignals.size(); ++i) {
    const struct sigaction& action = saved.dispositions_->actions[i];
    if (!IsDefault(action)) sigaction(kFaultSignals[i], &action, nullptr);
  }
  if (!IsDefault(saved.dispositions_->terminate)) std::set_terminate(saved.dispositions_->terminate);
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
