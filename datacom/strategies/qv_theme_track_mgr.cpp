#include "datacom/strategies/qv_theme_track_mgr.h"

#include <cstring>
#include <optional>
#include <string>

#include "datacom/core/answer_reading.h"
#include "datacom/core/interface_request.h"
#include "datacom/core/register_manager.h"
#include "datacom/core/request_values.h"
#include "host/datamgr/qv_base_data.h"

namespace zel {

namespace {

const RegisterManager<QVThemeTrackMgr> kRegistration(ManagerSlot::kThemeTrack);

constexpr char kModule[] = "themetrack";

constexpr MemberField<QVThemeTrackListItem> kListItemFields[] = {
    {"symbol", &QVThemeTrackListItem::stock},
    {"score", &QVThemeTrackListItem::score},
    {"level", &QVThemeTrackListItem::level},
    {"day29WindLevel", &QVThemeTrackListItem::day29WindLevel},
    {"currWindLevel", &QVThemeTrackListItem::currWindLevel},
    {"day29CountHype", &QVThemeTrackListItem::day29CountHype},
};

constexpr MemberField<QVThemeTrackDetailInfo> kDetailFields[] = {
    {"day29WindLevel", &QVThemeTrackDetailInfo::day29WindLevel},
    {"currWindLevel", &QVThemeTrackDetailInfo::currWindLevel},
    {"day29CountHype", &QVThemeTrackDetailInfo::day29CountHype},
};

constexpr MemberField<QVThemeTrackUpLimitDay> kUpLimitDayFields[] = {
    {"tradingDay", &QVThemeTrackUpLimitDay::tradingDay},
    {"countUpLimit", &QVThemeTrackUpLimitDay::countUpLimit},
};

constexpr MemberField<QVThemeTrackConstituentItem> kConstituentFields[] = {
    {"stockCode", &QVThemeTrackConstituentItem::stock},
    {"stockName", &QVThemeTrackConstituentItem::stockName},
    {"doublePurple", &QVThemeTrackConstituentItem::doublePurple},
    {"continueLimitUpBoardNum", &QVThemeTrackConstituentItem::continueLimitUpBoardNum},
    {"leaderStockTagStatus", &QVThemeTrackConstituentItem::leaderStockTagStatus},
};

// The code of a host's key, which need not end in a NUL within its field.
std::string StockCodeText(const QVStockKey& stock) {
  return std::string(stock.code, strnlen(stock.code, kStockCodeSize));
}

// A body written by the JSON library, so that no text of the request can change its shape; for plain texts the
// bytes are those of the server's format.
std::string CompactJson(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, value);
}

// The count flags of the answers: only the number 1 is true.
bool IsOne(const Json::Value& object, const char* name) { return ReadUInt(object, name) == 1; }

// The list items of the payload's "list", objects only.
void ReadListPayload(const Json::Value& payload, QVThemeTrackListInfo& info) {
  FillByPosition(Member(payload, "list"), info.items, [](const Json::Value& element, QVThemeTrackListItem& item) {
    ReadFields(element, item, kListItemFields);
    item.currCountHype = IsOne(element, "currCountHype");
    item.isNew = IsOne(element, "isNew");
  });
}

// Both forms of the detail read their payload alike.
void ParseDetail(const std::shared_ptr<QVThemeTrackDetailRequest>& request, QVThemeTrackDetailResponse& response,
                 const Json::Value& root, Envelope envelope) {
  response.request = request;
  if (!root.isObject()) return;
  auto info = std::make_shared<QVThemeTrackDetailInfo>();
  response.data = info;
  const Json::Value* payload = Payload(root, envelope);
  if (!payload->isObject()) return;
  ReadFields(*payload, *info, kDetailFields);
  info->currCountHype = IsOne(*payload, "currCountHype");
  FillByPosition(
      Member(*payload, "upLimitInfo"), info->upLimitInfo,
      [](const Json::Value& element, QVThemeTrackUpLimitDay& day) { ReadFields(element, day, kUpLimitDayFields); });
}

}  // namespace

void QVThemeTrackMgr::Init() {
  static constexpr HandlerEntry<QVThemeTrackMgr> kHandlers[] = {
      {50021, &QVThemeTrackMgr::OnListRequest},
      {50022, &QVThemeTrackMgr::OnDetailRequest},
      {50032, &QVThemeTrackMgr::OnQuadPoolRequest},
      {50023, &QVThemeTrackMgr::OnConstituentRequest},
  };
  RegisterHandlers(this, kHandlers);
}

void QVThemeTrackMgr::OnListRequest(QvRequest* source) {
  if (QVBaseData::IsTZQV()) {
    SendInterfaceRequest(source, &ParseListResObject, {kModule, "list", SendMethod::kPost},
                         [](QVThemeTrackListRequest& asked, ParamReqInfo& request) {
                           Json::Value body(Json::objectValue);
                           if (std::optional<int64_t> seconds = TradingDaySeconds(asked.tradingDay)) {
                             body["tradingDay"] = std::to_string(*seconds);
                           }
                           request.body = CompactJson(body);
                           request.firstOption = 4;
                         });
  } else {
    SendInterfaceRequest(source, &ParseListData, {kModule, "list"});
  }
}

void QVThemeTrackMgr::OnDetailRequest(QvRequest* source) {
  const bool post = QVBaseData::IsTZQV();
  SendInterfaceRequest(
      source, post ? &ParseDetailResObject : &ParseDetailData,
      {kModule, "detail", post ? SendMethod::kPost : SendMethod::kGet},
      [post](QVThemeTrackDetailRequest& asked, ParamReqInfo& request) {
        std::optional<int64_t> seconds = TradingDaySeconds(asked.tradingDay);
        AddParams(request, {
                               {"market", MarketName(asked.stock.market)},
                               {"symbol", StockCodeText(asked.stock)},
                               {"limit", asked.limit},
                               {"tradingDay", post && seconds ? std::optional(std::to_string(*seconds)) : std::nullopt},
                           });
        if (post) request.firstOption = 4;
      });
}

void QVThemeTrackMgr::OnQuadPoolRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParseQuadPool, {kModule, "quadPool"}, [](QVDataComRequest&) {
    return QueryParams{{"pageNo", "1"}, {"pageSize", "1000"}, {"symbolType", "sh,sz,bj"}};
  });
}

void QVThemeTrackMgr::OnConstituentRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParseConstituent, {kModule, "constituent", SendMethod::kPost},
                       [](QVThemeTrackConstituentRequest& asked, ParamReqInfo& request) {
                         Json::Value body(Json::objectValue);
                         body["market"] = MarketName(asked.stock.market);
                         body["symbol"] = StockCodeText(asked.stock);
                         if (std::optional<int64_t> seconds = TradingDaySeconds(asked.tradingDay)) {
                           body["tradingDay"] = Json::Int64(*seconds);
                         }
                         request.body = CompactJson(body);
                         request.firstOption = 4;
                       });
}

void QVThemeTrackMgr::ParseListResObject(std::shared_ptr<QVThemeTrackListRequest>&, QVThemeTrackListResponse& response,
                                         const Json::Value& root) {
  if (!root.isObject()) return;
  response.data = std::make_shared<QVThemeTrackListInfo>();
  const Json::Value* payload = Payload(root, Envelope::kResObject);
  if (!payload->isObject()) return;
  ReadSecondsTime(*payload, "tradingDay", response.data->tradingDay);
  ReadListPayload(*payload, *response.data);
}

void QVThemeTrackMgr::ParseListData(std::shared_ptr<QVDataComRequest>&, QVThemeTrackListResponse& response,
                                    const Json::Value& root) {
  if (!root.isObject()) return;
  response.data = std::make_shared<QVThemeTrackListInfo>();
  const Json::Value* payload = Payload(root, Envelope::kData);
  if (!payload->isObject()) return;
  ReadMillisecondsTime(*payload, "tradingDay", response.data->tradingDay);
  ReadListPayload(*payload, *response.data);
}

void QVThemeTrackMgr::ParseDetailResObject(std::shared_ptr<QVThemeTrackDetailRequest>& request,
                                           QVThemeTrackDetailResponse& response, const Json::Value& root) {
  ParseDetail(request, response, root, Envelope::kResObject);
}

void QVThemeTrackMgr::ParseDetailData(std::shared_ptr<QVThemeTrackDetailRequest>& request,
                                      QVThemeTrackDetailResponse& response, const Json::Value& root) {
  ParseDetail(request, response, root, Envelope::kData);
}

void QVThemeTrackMgr::ParseQuadPool(std::shared_ptr<QVDataComRequest>&, QVQuadPoolPoolResponse& response,
                                    const Json::Value& root) {
  const Json::Value* payload = Payload(root, Envelope::kData);
  if (!payload || !payload->isObject()) return;
  FillByPosition(Member(*payload, "poolList"), response.pool,
                 [](const Json::Value& element, QVStockKey& stock) { stock = ReadStockKey(element); });
}

void QVThemeTrackMgr::ParseConstituent(std::shared_ptr<QVThemeTrackConstituentRequest>& request,
                                       QVThemeTrackConstituentResponse& response, const Json::Value& root) {
  response.request = request;
  if (!root.isObject()) return;
  auto info = std::make_shared<QVThemeTrackConstituentInfo>();
  response.data = info;
  const Json::Value* payload = Payload(root, Envelope::kResObject);
  if (!payload->isArray()) return;
  // An empty array leaves no items either.
  FillByPosition(*payload, info->items, [](const Json::Value& element, QVThemeTrackConstituentItem& item) {
    ReadFields(element, item, kConstituentFields);
    ReadTextTime(element, "tradeDate", kDateFormat, TIMETD_TYPE::kClearOnMismatch, item.tradeDate);
  });
}

}  // namespace zel
