// The host's global environment: the process's data manager, and the packages on their way to windows.
// Any thread; the host sets the environment and its data manager up before plug-ins use them.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

#include "platform/com/c_unknown.h"
#include "platform/com/com_ptr.h"

namespace zel {

class CGlobalEnv : public CUnknown {
 public:
  CGlobalEnv();
  ~CGlobalEnv() override;

  // The process's environment with a reference of the caller's, or null when the host has none.
  static ComPtr<CGlobalEnv> GetGlobalEnv();
  // The host installs its environment at start-up and removes it (null) at shutdown.
  static void SetGlobalEnv(ComPtr<CGlobalEnv> env);

  // Keeps a reference to `package` and returns the value under which the window takes it back out (never 0).
  virtual intptr_t AddPackage(IUnknown* package);
  // The window's side: the package handed out under `lparam`, now the caller's; null when there is none (never
  // handed out, or already taken). Packages never taken are released with the environment.
  ComPtr<IUnknown> TakePackage(intptr_t lparam);

  // Keeps a reference to the new data manager and drops the old one. Not while plug-ins read m_pDataMgr.
  void SetDataMgr(IUnknown* data_mgr);

  // The data manager, or null; plug-ins read it while they hold the environment.
  IUnknown* m_pDataMgr = nullptr;

 private:
  std::mutex mutex_;
  intptr_t last_package_ = 0;
  std::map<intptr_t, ComPtr<IUnknown>> packages_;
};

}  // namespace zel
