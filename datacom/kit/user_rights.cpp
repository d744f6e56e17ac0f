/*
 * Each query takes the host's data manager anew per call and answers empty or false when there is
 * none; ConvertUserGroupID also answers empty when the manager's answer holds no value.
 */
#include "datacom/kit/user_rights.h"

#include "datacom/plugin/data_mgr_access.h"

namespace zel {

std::string ConvertUserGroupID(const std::string& group_id) {
  ComPtr<CDataMgr> data_mgr = GetDataMgr();
  if (!data_mgr) return {};
  return data_mgr->ConvertUserGroupID(group_id).value_or(std::string());
}

bool GetUserPower(const std::string& right, std::shared_ptr<const QVUserPowerV2>* power) {
  ComPtr<CDataMgr> data_mgr = GetDataMgr();
  return data_mgr && data_mgr->GetUserPower(right, power);
}

}  // namespace zel
