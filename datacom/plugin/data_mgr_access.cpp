/*
 * Fetches the host's global environment and casts its data-manager member to CDataMgr, so a member
 * of another type also gives null.
 */
#include "datacom/plugin/data_mgr_access.h"

#include "host/environment/c_global_env.h"

namespace zel {

ComPtr<CDataMgr> GetDataMgr() {
  ComPtr<CGlobalEnv> env = CGlobalEnv::GetGlobalEnv();
  if (!env) return nullptr;
  return ComPtr<CDataMgr>(dynamic_cast<CDataMgr*>(env->m_pDataMgr));
}

}  // namespace zel
