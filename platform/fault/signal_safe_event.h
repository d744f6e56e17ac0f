// An event that a fault or signal handler sets and an ordinary thread waits for. Set from anywhere, including a
// signal handler (async-signal-safe); Wait from ordinary code on any thread.
#pragma once

namespace zel {

class SignalSafeEvent {
 public:
  // Throws std::system_error when the system gives no descriptor for it.
  SignalSafeEvent();
  ~SignalSafeEvent();
  SignalSafeEvent(const SignalSafeEvent&) = delete;
  SignalSafeEvent& operator=(const SignalSafeEvent&) = delete;

  void Set() const noexcept;
  // Blocks until the event is set, then clears it; sets that came meanwhile count as one.
  void Wait() const;

 private:
  int descriptor_;
};

}  // namespace zel
