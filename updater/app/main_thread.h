// The update program's UI thread: opens the embedded skin, starts the toolkit and creates the update window
// hidden over the update it is given, then runs the message loop until the window closes; its clean-up lets the
// next instance start.
// Main thread only.
#pragma once

#include <memory>

#include "platform/lock/named_lock.h"
#include "toolkit/ui_thread.h"

namespace zel {

class Updater;

class MainThread : public ui::UiThread {
 public:
  // `updater`, not started yet, goes to the window. `instanceLock` is the single-instance lock that start-up took;
  // Cleanup releases it.
  MainThread(std::shared_ptr<Updater> updater, NamedLock& instanceLock);

 protected:
  void Init() override;
  void Cleanup() override;

 private:
  std::shared_ptr<Updater> updater_;
  NamedLock& instance_lock_;
};

}  // namespace zel
