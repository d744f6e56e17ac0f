// Process-wide handling of faults (invalid memory access, bus error, arithmetic fault, illegal instruction) and of
// C++ exceptions that nothing catches, in place of an unhandled-exception filter. Install and restore from ordinary
// code on any thread; a handler runs on the failing thread and may only do what is async-signal-safe.
#pragma once

#include <cstddef>
#include <memory>

namespace zel {

// Runs on the failing thread, inside the fault signal's handler or as the terminate handler. It never returns from a
// failure that it takes; when it returns, the failure is not its own and goes on to the handling that the process had
// before the install (by default the process ends by the signal, or aborts).
using FaultHandler = void (*)();

// The fault and terminate handlers a process had before an install.
class SavedFaultHandlers {
 public:
  SavedFaultHandlers();
  ~SavedFaultHandlers();
  SavedFaultHandlers(SavedFaultHandlers&&) noexcept;
  SavedFaultHandlers& operator=(SavedFaultHandlers&&) noexcept;

 private:
  struct Dispositions;
  friend SavedFaultHandlers InstallFaultHandler(FaultHandler handler);
  friend void RestoreExistingFaultHandlers(const SavedFaultHandlers& saved);
  friend void RestoreAllFaultHandlers(const SavedFaultHandlers& saved);
  std::unique_ptr<Dispositions> dispositions_;
};

// Makes `handler` the process's handler of every fault and of uncaught exceptions (the terminate handler) and
// returns the handlers it replaced (where it was in place already, the ones it replaced then). Fault handlers run on
// the thread's alternate signal stack when it has one. A fault signal that another process sends (kill) is no fault of
// the thread it lands on: it goes to the process's earlier handling without `handler`.
SavedFaultHandlers InstallFaultHandler(FaultHandler handler);

// Puts back the handlers saved by InstallFaultHandler that the process had set itself; where it had the system's
// or the run time's default, the installed handler stays.
void RestoreExistingFaultHandlers(const SavedFaultHandlers& saved);

// Puts back every handler saved by InstallFaultHandler, the defaults too, where the installed one is still in place.
void RestoreAllFaultHandlers(const SavedFaultHandlers& saved);

// An alternate signal stack for the calling thread while the object lives, so that a fault handler still runs
// when the thread has overflowed its stack; the thread's previous one is put back when the object goes. Create
// and destroy on the same thread.
class AlternateSignalStack {
 public:
  // Without memory for it the thread goes on without one.
  AlternateSignalStack();
  ~AlternateSignalStack();
  AlternateSignalStack(const AlternateSignalStack&) = delete;
  AlternateSignalStack& operator=(const AlternateSignalStack&) = delete;

 private:
  struct Previous;
  void* memory_;
  size_t size_;
  std::unique_ptr<Previous> previous_;
};

// Ends the calling thread at once: no unwinding and no thread clean-up, the rest of the process goes on (a
// thread joining it still returns). Async-signal-safe.
[[noreturn]] void EndCurrentThread();

// The system's identifier of the calling thread. Async-signal-safe.
int CurrentSystemThreadId();

}  // namespace zel
