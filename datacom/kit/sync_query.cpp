/*
 * Registers a named synchronous query handler with the host's data manager; returns false,
 * registering nothing, when GetDataMgr gives none.
 */
#include "datacom/kit/sync_query.h"

#include "datacom/plugin/data_mgr_access.h"

namespace zel {

bool RegisterSyncQuery(const std::string& name, SyncHandler handler) {
  ComPtr<CDataMgr> data_mgr = GetDataMgr();
  if (!data_mgr) return false;
  data_mgr->RegisterSyncNotification(name, std::move(handler));
  return true;
}

}  // namespace zel
