// Host stand-ins set up for one test: a global environment installed and removed again, a data manager that
// counts observer registrations, and a host session (profile, data folder) reset when the test ends.
// One thread sets them up; the objects themselves may be used from any thread.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>

#include "host/datamgr/c_data_mgr.h"
#include "host/datamgr/host_profile.h"
#include "host/environment/c_global_env.h"
#include "platform/com/com_ptr.h"

namespace zel {

class CountingDataMgr : public CDataMgr {
 public:
  explicit CountingDataMgr(std::unique_ptr<Transport> transport = nullptr);

  void RegisterObserverItem(QVManagerType type, QVDataMgrObject* observer) override;
  int registrations() const { return registrations_; }

 private:
  std::atomic<int> registrations_{0};
};

// Installs a new environment as the process's, with `data_mgr` (or none), until destroyed.
class ScopedGlobalEnv {
 public:
  explicit ScopedGlobalEnv(IUnknown* data_mgr = nullptr);
  ~ScopedGlobalEnv();
  ScopedGlobalEnv(const ScopedGlobalEnv&) = delete;
  ScopedGlobalEnv& operator=(const ScopedGlobalEnv&) = delete;

  CGlobalEnv& env() { return *env_; }

 private:
  ComPtr<CGlobalEnv> env_;
};

// Signs `profile` in and sets the data folder until destroyed; then nobody is signed in and nothing is stored.
class ScopedHostSession {
 public:
  explicit ScopedHostSession(HostProfile profile, const std::filesystem::path& data_folder = {});
  ~ScopedHostSession();
  ScopedHostSession(const ScopedHostSession&) = delete;
  ScopedHostSession& operator=(const ScopedHostSession&) = delete;
};

// Markets SH (1) and SZ (2); nobody signed in.
HostProfile MarketProfile();

}  // namespace zel
