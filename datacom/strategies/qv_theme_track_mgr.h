// Theme tracking: the tracked stocks of a trading day (50021), one stock's wind levels and limit-up days (50022),
// the quad pool (50032) and the constituents named by a market and symbol (50023), from the module "themetrack".
// The client's edition chooses, per request, between the POST forms of 50021 and 50022 (payload under
// "resObject") and their GET forms (payload under "data"). Handlers run on the host's dispatching thread, parsers
// on the thread that delivers the completion; the manager holds no state.
#pragma once

#include <json/json.h>

#include <memory>

#include "datacom/include/qv_data_com_records.h"
#include "datacom/include/qv_theme_track_records.h"
#include "datacom/plugin/qv_business_object.h"
#include "host/datamgr/qv_request.h"

namespace zel {

class QVThemeTrackMgr : public QVBusinessObject {
 public:
  void Init() override;
  void UnInit() override {}

  void OnListRequest(QvRequest* source);
  void OnDetailRequest(QvRequest* source);
  void OnQuadPoolRequest(QvRequest* source);
  void OnConstituentRequest(QvRequest* source);

  // Parsers keep nothing of the manager, so a completion that arrives after the manager is gone is still sound.
  static void ParseListResObject(std::shared_ptr<QVThemeTrackListRequest>& request, QVThemeTrackListResponse& response,
                                 const Json::Value& root);
  static void ParseListData(std::shared_ptr<QVDataComRequest>& request, QVThemeTrackListResponse& response,
                            const Json::Value& root);
  static void ParseDetailResObject(std::shared_ptr<QVThemeTrackDetailRequest>& request,
                                   QVThemeTrackDetailResponse& response, const Json::Value& root);
  static void ParseDetailData(std::shared_ptr<QVThemeTrackDetailRequest>& request, QVThemeTrackDetailResponse& response,
                              const Json::Value& root);
  static void ParseQuadPool(std::shared_ptr<QVDataComRequest>& request, QVQuadPoolPoolResponse& response,
                            const Json::Value& root);
  static void ParseConstituent(std::shared_ptr<QVThemeTrackConstituentRequest>& request,
                               QVThemeTrackConstituentResponse& response, const Json::Value& root);
};

}  // namespace zel
