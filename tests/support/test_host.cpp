/*
 * Puts process-wide host state in place for a test and takes it away again: a global environment
 * holding a data manager, and a signed-in profile with a data folder.
 */
#include "tests/support/test_host.h"

#include "host/datamgr/host_session.h"

namespace zel {

CountingDataMgr::CountingDataMgr(std::unique_ptr<Transport> transport) : CDataMgr(std::move(transport)) {}

void CountingDataMgr::RegisterObserverItem(QVManagerType type, QVDataMgrObject* observer) {
  // Counted before forwarding, whatever the base class then does with the call.
  ++registrations_;
  CDataMgr::RegisterObserverItem(type, observer);
}

ScopedGlobalEnv::ScopedGlobalEnv(IUnknown* data_mgr) : env_(new CGlobalEnv()) {
  env_->SetDataMgr(data_mgr);
  CGlobalEnv::SetGlobalEnv(env_);
}

// The destructor body runs before env_ is destroyed, so the global pointer is cleared while the
// environment still exists.
ScopedGlobalEnv::~ScopedGlobalEnv() { CGlobalEnv::SetGlobalEnv(nullptr); }

ScopedHostSession::ScopedHostSession(HostProfile profile, const std::filesystem::path& data_folder) {
  SetHostProfile(std::make_shared<const HostProfile>(std::move(profile)));
  SetHostDataFolder(data_folder);
}

ScopedHostSession::~ScopedHostSession() {
  SetHostProfile(nullptr);
  SetHostDataFolder({});
}

HostProfile MarketProfile() {
  HostProfile profile;
  profile.markets = {{1, "SH", "", {}}, {2, "SZ", "", {}}};
  return profile;
}

}  // namespace zel
