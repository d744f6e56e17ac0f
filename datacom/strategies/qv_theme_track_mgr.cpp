/*
 * Serves the four theme-tracking requests by sending each one to a "themetrack" interface and
 * reading the answer into its response. Init binds each request type to its handler. Each handler
 * calls SendInterfaceRequest with a static parser, the module, path and method, and a function
 * that fills the query or body from the asked request. For the list and the detail,
 * QVBaseData::IsTZQV chooses between the POST form with its parser and the GET form with its
 * parser. Most parsers pass ParseAnswer an AnswerForm that names the envelope, the payload type
 * and when the Info record is created; the quad pool reads its payload itself.
 */
#include "datacom/strategies/qv_theme_track_mgr.h"

#include <optional>

#include "datacom/include/qv_request_types.h"
#include "datacom/kit/answer_opening.h"
#include "datacom/kit/interface_request.h"
#include "datacom/kit/register_manager.h"
#include "datacom/kit/request_values.h"
#include "datacom/strategies/qv_theme_track_fields.h"
#include "host/datamgr/qv_base_data.h"

namespace zel {

namespace {

// A namespace-scope object, so it is constructed during static initialization, before main runs.
const RegisterManager<QVThemeTrackMgr> kRegistration(ManagerSlot::kThemeTrack);

constexpr char kModule[] = "themetrack";

// The list and the detail create their Info record for any object root, whatever its payload.
constexpr AnswerForm kResObjectForm{.envelope = Envelope::kResObject, .info = InfoCreation::kWhenRootIsObject};
constexpr AnswerForm kDataForm{.envelope = Envelope::kData, .info = InfoCreation::kWhenRootIsObject};
// Here the payload under "resObject" must be an array, which ParseConstituent fills by position.
constexpr AnswerForm kConstituentForm{
    .envelope = Envelope::kResObject, .payload = PayloadType::kArray, .info = InfoCreation::kWhenRootIsObject};

}  // namespace

void QVThemeTrackMgr::Init() {
  static constexpr HandlerEntry<QVThemeTrackMgr> kHandlers[] = {
      {kThemeTrackList, &QVThemeTrackMgr::OnListRequest},
      {kThemeTrackDetail, &QVThemeTrackMgr::OnDetailRequest},
      {kThemeTrackQuadPool, &QVThemeTrackMgr::OnQuadPoolRequest},
      {kThemeTrackConstituent, &QVThemeTrackMgr::OnConstituentRequest},
  };
  // kHandlers is static, so the table outlives Init and stays valid for whatever RegisterHandlers
  // keeps.
  RegisterHandlers(this, kHandlers);
}

void QVThemeTrackMgr::OnListRequest(QvRequest* source) {
  // Editions other than TZQV use the GET form: no body is sent, and ParseListData reads the day in
  // milliseconds.
  if (!QVBaseData::IsTZQV()) {
    SendInterfaceRequest(source, &ParseListData, {kModule, "list"});
    return;
  }
  SendInterfaceRequest(
      source, &ParseListResObject, {kModule, "list", SendMethod::kPost},
      [](QVThemeTrackListRequest& asked, RequestSetup<QVThemeTrackListRequest, QVThemeTrackListResponse>& setup) {
        // The day goes out in seconds, as a JSON string.
        Json::Value body(Json::objectValue);
        // When the day has no seconds value, the member is left out and an empty object is sent.
        if (std::optional<int64_t> seconds = TradingDaySeconds(asked.tradingDay)) {
          body["tradingDay"] = std::to_string(*seconds);
        }
        setup.SetBody(body);
      });
}

void QVThemeTrackMgr::OnDetailRequest(QvRequest* source) {
  const bool post = QVBaseData::IsTZQV();
  // post picks three things together: the parser, the method, and whether tradingDay is added. The
  // lambda captures it by value.
  SendInterfaceRequest(source, post ? &ParseDetailResObject : &ParseDetailData,
                       {kModule, "detail", post ? SendMethod::kPost : SendMethod::kGet},
                       [post](QVThemeTrackDetailRequest& asked,
                              RequestSetup<QVThemeTrackDetailRequest, QVThemeTrackDetailResponse>& setup) {
                         setup.Add({
                             {"market", MarketName(asked.stock.market)},
                             {"symbol", StockCodeText(asked.stock)},
                             {"limit", asked.limit},
                         });
                         // The GET form sends only market, symbol and limit.
                         if (!post) return;
                         // Here the optional seconds go to Add as they are; the list and
                         // constituent bodies test them first.
                         setup.Add({{"tradingDay", TradingDaySeconds(asked.tradingDay)}});
                       });
}

void QVThemeTrackMgr::OnQuadPoolRequest(QvRequest* source) {
  // A fixed query, the first page of up to 1000 entries over sh, sz and bj symbols. The asked
  // request adds nothing.
  SendInterfaceRequest(source, &ParseQuadPool, {kModule, "quadPool"}, [](QVDataComRequest&) {
    return QueryParams{{"pageNo", "1"}, {"pageSize", "1000"}, {"symbolType", "sh,sz,bj"}};
  });
}

void QVThemeTrackMgr::OnConstituentRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParseConstituent, {kModule, "constituent", SendMethod::kPost},
                       [](QVThemeTrackConstituentRequest& asked,
                          RequestSetup<QVThemeTrackConstituentRequest, QVThemeTrackConstituentResponse>& setup) {
                         // Written by the JSON library, so that no market or code text can change the body's
                         // shape; the day goes out in seconds, as a JSON number.
                         Json::Value body(Json::objectValue);
                         // The market name and stock code text are the same values the detail
                         // sends as "market" and "symbol".
                         body["market"] = MarketName(asked.stock.market);
                         body["symbol"] = StockCodeText(asked.stock);
                         if (std::optional<int64_t> seconds = TradingDaySeconds(asked.tradingDay)) {
                           body["tradingDay"] = Json::Int64(*seconds);
                         }
                         setup.SetBody(body);
                       });
}

void QVThemeTrackMgr::ParseListResObject(std::shared_ptr<QVThemeTrackListRequest>& request,
                                         QVThemeTrackListResponse& response, const Json::Value& root) {
  ParseAnswer(request, response, root, kResObjectForm, [](const Json::Value& payload, QVThemeTrackListInfo& info) {
    // The day is read here in seconds because tradingDay is ByHand, so ReadFields leaves it as
    // set.
    ReadSecondsTime(payload, "tradingDay", info.tradingDay);
    ReadFields(payload, info);
  });
}

void QVThemeTrackMgr::ParseListData(std::shared_ptr<QVDataComRequest>& request, QVThemeTrackListResponse& response,
                                    const Json::Value& root) {
  ParseAnswer(request, response, root, kDataForm, [](const Json::Value& payload, QVThemeTrackListInfo& info) {
    // The GET answer gives the same day in milliseconds. A value of 5000 here means 5 seconds.
    ReadMillisecondsTime(payload, "tradingDay", info.tradingDay);
    ReadFields(payload, info);
  });
}

void QVThemeTrackMgr::ParseDetailResObject(std::shared_ptr<QVThemeTrackDetailRequest>& request,
                                           QVThemeTrackDetailResponse& response, const Json::Value& root) {
  // Detail has no hand-read members, so its table alone fills the Info record.
  ParseAnswer(request, response, root, kResObjectForm);
}

void QVThemeTrackMgr::ParseDetailData(std::shared_ptr<QVThemeTrackDetailRequest>& request,
                                      QVThemeTrackDetailResponse& response, const Json::Value& root) {
  ParseAnswer(request, response, root, kDataForm);
}

void QVThemeTrackMgr::ParseQuadPool(std::shared_ptr<QVDataComRequest>&, QVQuadPoolPoolResponse& response,
                                    const Json::Value& root) {
  // No ParseAnswer here. If "data" is missing or is not an object, pool stays as it was.
  const Json::Value* payload = Payload(root, Envelope::kData);
  if (!payload || !payload->isObject()) return;
  // Each element of "poolList" becomes the stock key at the same position in pool.
  FillByPosition(Member(*payload, "poolList"), response.pool,
                 [](const Json::Value& element, QVStockKey& stock) { stock = ReadStockKey(element); });
}

void QVThemeTrackMgr::ParseConstituent(std::shared_ptr<QVThemeTrackConstituentRequest>& request,
                                       QVThemeTrackConstituentResponse& response, const Json::Value& root) {
  ParseAnswer(request, response, root, kConstituentForm,
              [](const Json::Value& payload, QVThemeTrackConstituentInfo& info) {
                // payload is the array itself, with one item filled per element.
                FillRecordsByPosition(payload, info.items);
              });
}

}  // namespace zel
