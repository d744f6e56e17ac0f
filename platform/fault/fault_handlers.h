// Process-wide handling of faults (invalid memory access, bus error, arithmetic fault, illegal instruction) in
// place of an unhandled-exception filter. Install and restore from ordinary code on any thread; a handler runs
// on the faulting thread and may only do what is async-signal-safe.
#pragma once

#include <memory>

namespace zel {

// Runs inside the fault signal's handler on the faulting thread.
using FaultHandler = void (*)();

// The fault handlers a process had before an install.
class SavedFaultHandlers {
 public:
  SavedFaultHandlers();
  ~SavedFaultHandlers();
  SavedFaultHandlers(SavedFaultHandlers&&) noexcept;
  SavedFaultHandlers& operator=(SavedFaultHandlers&&) noexcept;

 private:
  struct Dispositions;
  friend SavedFaultHandlers InstallFaultHandler(FaultHandler handler);
  friend void RestoreFaultHandlers(const SavedFaultHandlers& saved);
  std::unique_ptr<Dispositions> dispositions_;
};

// Makes `handler` the process's handler of every fault and returns the handlers it replaced.
SavedFaultHandlers InstallFaultHandler(FaultHandler handler);

// Puts handlers saved by InstallFaultHandler back.
void RestoreFaultHandlers(const SavedFaultHandlers& saved);

// Ends the calling thread at once: no unwinding and no thread clean-up, the rest of the process goes on (a
// thread joining it still returns). Async-signal-safe.
[[noreturn]] void EndCurrentThread();

// The system's identifier of the calling thread. Async-signal-safe.
int CurrentSystemThreadId();

}  // namespace zel
