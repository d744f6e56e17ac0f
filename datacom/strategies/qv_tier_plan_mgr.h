// The tiered strategy products: four views of one course page (50024 to 50027), each its own part of the one
// answer of ("tierplan", "home"), and the in/out movements of one trading day (50028, ("tierplan", "inout")), all
// by GET and only for a group; and the named query "QVTierPlanRequest", answered from the local list file with the
// user's rights. Handlers run on the host's dispatching thread, parsers on the thread that delivers the
// completion, the named query on the asking thread; the manager holds no state.
#pragma once

#include <json/json.h>

#include <memory>

#include "datacom/include/qv_tier_plan_records.h"
#include "datacom/plugin/qv_business_object.h"
#include "host/datamgr/qv_request.h"

namespace zel {

class QVTierPlanMgr : public QVBusinessObject {
 public:
  void Init() override;
  void UnInit() override {}

  void OnHomeRequest(QvRequest* source);
  void OnHolderRequest(QvRequest* source);
  void OnRankRequest(QvRequest* source);
  void OnInoutRequest(QvRequest* source);
  void OnHisInoutRequest(QvRequest* source);

  // The named query: reads the local list file anew.
  static bool OnListQuery(const QVTierPlanRequest& request, QVTierPlanList& list);
  // The local list file's root: false when it lists no product. An entry that is neither an object nor null
  // throws, after the products before it.
  static bool ParseLocalList(const QVTierPlanRequest& request, QVTierPlanList& list, const Json::Value& root);

  // Parsers keep nothing of the manager, so a completion that arrives after the manager is gone is still sound.
  static void ParseHome(std::shared_ptr<QVTierPlanHomeRequest>& request, QVTierPlanHomeResponse& response,
                        const Json::Value& root);
  static void ParseHolder(std::shared_ptr<QVTierPlanHolderRequest>& request, QVTierPlanHolderResponse& response,
                          const Json::Value& root);
  static void ParseRank(std::shared_ptr<QVTierPlanRankRequest>& request, QVTierPlanRankResponse& response,
                        const Json::Value& root);
  static void ParseInout(std::shared_ptr<QVTierPlanInoutRequest>& request, QVTierPlanInoutResponse& response,
                         const Json::Value& root);
  static void ParseHisInout(std::shared_ptr<QVTierPlanHisInoutRequest>& request, QVTierPlanHisInoutResponse& response,
                            const Json::Value& root);
};

}  // namespace zel
