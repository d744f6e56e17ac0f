/*
 * Collects the group names from the data manager, then fetches each group's stocks and keeps the
 * pool entries whose market-and-code key matches one of them.
 */
#include "datacom/pools/core_pool_watch_list.h"

#include <map>
#include <string>
#include <vector>

#include "datacom/plugin/data_mgr_access.h"

namespace zel {

std::shared_ptr<QVCorePoolStockAllInfo> KeepWatchListStocks(const QVCorePoolStockAllInfo& pool) {
  ComPtr<CDataMgr> data_mgr = GetDataMgr();
  if (!data_mgr) return nullptr;
  // Keyed by SELF_GROUP_TYPE, so the groups are visited in that key order; a stock in several
  // groups is assigned again with the same pool value.
  std::map<SELF_GROUP_TYPE, std::vector<std::wstring>> groups;
  // The host's answers only fill the names; a group it does not have is asked for and found empty.
  std::wstring all_stocks;
  data_mgr->GetAllSelfGroupName(all_stocks, SELF_GROUP_TYPE::kAllStocks);
  groups[SELF_GROUP_TYPE::kAllStocks].push_back(all_stocks);
  data_mgr->GetSelfGroups(groups[SELF_GROUP_TYPE::kUserGroups], SELF_GROUP_TYPE::kUserGroups);

  auto kept = std::make_shared<QVCorePoolStockAllInfo>();
  for (const auto& [kind, names] : groups) {
    for (const std::wstring& name : names) {
      std::shared_ptr<QVSelfSSInfo> group = data_mgr->GetSelfStockInfo(name, kind);
      // A group for which the host returns null is skipped.
      if (!group) continue;
      for (const QVSelfStockEntry& entry : group->entries) {
        auto found = pool.find(QVStockKey(entry.market, entry.code.c_str()));
        if (found != pool.end()) kept->insert_or_assign(found->first, found->second);
      }
    }
  }
  return kept;
}

}  // namespace zel
