// The UI thread: a thread object whose Init and Cleanup run around its message loop, and a registry
// through which other threads post tasks to registered threads by identifier. Register, Unregister and
// RunOnCurrentThread act on the calling thread; PostTaskToThread works from any thread.
#pragma once

#include <functional>
#include <string>

namespace zel::ui {

enum ThreadIdentifier : int { kThreadUi = 0 };

class UiThread {
 public:
  explicit UiThread(std::string name) : name_(std::move(name)) {}
  virtual ~UiThread() = default;
  UiThread(const UiThread&) = delete;
  UiThread& operator=(const UiThread&) = delete;

  const std::string& name() const { return name_; }

  // Init, the message loop until WM_QUIT, then Cleanup, all on the calling thread. Returns the exit
  // code of WM_QUIT.
  int RunOnCurrentThread();

 protected:
  virtual void Init() {}
  virtual void Cleanup() {}

 private:
  std::string name_;
};

// Registers the calling thread under `identifier`; false when another thread holds it.
bool RegisterThread(int identifier);
// Removes the calling thread's registration.
void UnregisterThread();

// Runs `task` on the thread registered under `identifier`, in the order posted. False (the task is
// dropped) when no thread is registered or it no longer takes tasks (it quit).
bool PostTaskToThread(int identifier, std::function<void()> task);

}  // namespace zel::ui
