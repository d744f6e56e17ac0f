// The update program's UI thread: opens the embedded skin, starts the toolkit and creates the update window
// hidden, then runs the message loop until the window closes; its clean-up lets the next instance start.
// Main thread only.
#pragma once

#include <string>

#include "platform/lock/named_lock.h"
#include "toolkit/ui_thread.h"
#include "updater/startup/upgrade_args.h"

namespace zel {

class MainThread : public ui::UiThread {
 public:
  // `instanceLock` is the single-instance lock that start-up took; Cleanup releases it.
  MainThread(const UpgradeArgs& args, NamedLock& instanceLock);

 protected:
  void Init() override;
  void Cleanup() override;

 private:
  std::wstring process_name_;
  std::wstring main_process_name_;
  NamedLock& instance_lock_;
};

}  // namespace zel
