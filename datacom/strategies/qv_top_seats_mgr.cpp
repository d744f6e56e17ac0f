/*
 * Serves the four top-seats request types. Init binds each type to a handler. Each handler passes
 * the incoming request to SendInterfaceRequest with three things: the interface name under the
 * module "topseats", an optional lambda that turns the typed request into query parameters, and a
 * static parser. When the answer arrives, the parser fills the typed response from the JSON root.
 * Three parsers go through ParseAnswer with one shared answer form, while the latest trade date is
 * read by hand.
 */
#include "datacom/strategies/qv_top_seats_mgr.h"

#include <algorithm>
#include <optional>
#include <string>

#include "datacom/include/qv_request_types.h"
#include "datacom/kit/answer_opening.h"
#include "datacom/kit/interface_request.h"
#include "datacom/kit/missing_last_order.h"
#include "datacom/kit/register_manager.h"
#include "datacom/kit/request_values.h"
#include "datacom/strategies/qv_top_seats_fields.h"

namespace zel {

namespace {

const RegisterManager<QVTopSeatsMgr> kRegistration(ManagerSlot::kTopSeats);

constexpr char kModule[] = "topseats";

// Shared by the three parsers whose payload is an array; ParseLatestTradeDate does not use it,
// because its payload is a bare string.
constexpr AnswerForm kStatusAndArray{
    .envelope = Envelope::kResObject, .payload = PayloadType::kArray, .rootFields = true};

// Values of QVTopSeatsSeat::transactionType; a seat with any other value joins neither list in
// ParseDetail.
constexpr int32_t kBought = 1;
constexpr int32_t kSold = 2;

}  // namespace

void QVTopSeatsMgr::Init() {
  // The four types here are the same four that kTopSeatsRequestRecords pairs with their record
  // types.
  static constexpr HandlerEntry<QVTopSeatsMgr> kHandlers[] = {
      {kTopSeatsDailyList, &QVTopSeatsMgr::OnDailyListRequest},
      {kTopSeatsLatestTradeDate, &QVTopSeatsMgr::OnLatestTradeDateRequest},
      {kTopSeatsDetail, &QVTopSeatsMgr::OnDetailRequest},
      {kTopSeatsActiveStockList, &QVTopSeatsMgr::OnActiveStockListRequest},
  };
  RegisterHandlers(this, kHandlers);
}

void QVTopSeatsMgr::OnDailyListRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParseDailyList, {kModule, "list"}, [](QVTopSeatsGetDailyListRequest& asked) {
    // Unset values stay empty optionals: market only when stock.market is nonzero, filterSt only
    // when positive (0 or -1 gives none), and stockCode and keyword only when their text is not
    // empty; tradeDate and type are always given.
    std::optional<std::string> market;
    if (asked.stock.market != 0) market = MarketName(asked.stock.market);
    std::optional<int32_t> filter_st;
    if (asked.filterSt > 0) filter_st = asked.filterSt;
    return QueryParams{
        {"tradeDate", DateText(asked.tradeDate)},
        {"type", asked.type},
        {"stockCode", TextUnlessEmpty(StockCodeText(asked.stock))},
        {"market", market},
        {"filterSt", filter_st},
        {"keyword", TextUnlessEmpty(asked.keyword)},
    };
  });
}

void QVTopSeatsMgr::OnLatestTradeDateRequest(QvRequest* source) {
  // No parameter lambda, matching the request's empty field table.
  SendInterfaceRequest(source, &ParseLatestTradeDate, {kModule, "latestTradeDate"});
}

void QVTopSeatsMgr::OnDetailRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParseDetail, {kModule, "getDetail"}, [](QVTopSeatsGetDetailRequest& asked) {
    // Only mainId goes out; the request's tradeDate and stock are not sent.
    return QueryParams{{"mainId", asked.mainId}};
  });
}

void QVTopSeatsMgr::OnActiveStockListRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParseActiveStockList, {kModule, "activeStockList"},
                       [](QVTopSeatsGetActiveStockListRequest& asked) {
                         // tradeDate and limitDay always, code only when its text is not empty.
                         return QueryParams{
                             {"tradeDate", DateText(asked.tradeDate)},
                             {"limitDay", asked.limitDay},
                             {"code", TextUnlessEmpty(asked.code)},
                         };
                       });
}

void QVTopSeatsMgr::ParseDailyList(std::shared_ptr<QVTopSeatsGetDailyListRequest>& request,
                                   QVTopSeatsGetDailyListResponse& response, const Json::Value& root) {
  // The payload array's elements are filled into info.items through the daily-list item table.
  ParseAnswer(
      request, response, root, kStatusAndArray,
      [](const Json::Value& payload, QVTopSeatsGetDailyListInfo& info) { FillRecordsByPosition(payload, info.items); });
}

void QVTopSeatsMgr::ParseLatestTradeDate(std::shared_ptr<QVTopSeatsGetLatestTradeDateRequest>& request,
                                         QVTopSeatsGetLatestTradeDateResponse& response, const Json::Value& root) {
  // Set before the root check, so even an answer that is not an object yields a response that
  // carries its request.
  response.request = request;
  if (!root.isObject()) return;
  // Reads the rows of the response's field table; latestTradeDate is marked ByHand there and is
  // left to the lines below.
  ReadFields(root, response);
  // The date comes as the payload's bare text; an empty one leaves no date.
  std::string date = ReadString(root, "resObject");
  // A missing or empty resObject leaves latestTradeDate untouched.
  if (!date.empty()) response.latestTradeDate.Reset(date, kDateFormat, TIMETD_TYPE::kKeepOnMismatch);
}

void QVTopSeatsMgr::ParseDetail(std::shared_ptr<QVTopSeatsGetDetailRequest>& request,
                                QVTopSeatsGetDetailResponse& response, const Json::Value& root) {
  ParseAnswer(request, response, root, kStatusAndArray, [](const Json::Value& payload, QVTopSeatsGetDetailInfo& info) {
    std::vector<QVTopSeatsSeat> seats;
    // All seats are read first, then moved into buyers or sellers by transactionType.
    AppendRecords(payload, seats);
    for (QVTopSeatsSeat& seat : seats) {
      if (seat.transactionType == kBought)
        info.buyers.push_back(std::move(seat));
      else if (seat.transactionType == kSold)
        info.sellers.push_back(std::move(seat));
    }
    // A plain comparison on NaN is no strict weak ordering, which std::sort needs.
    std::stable_sort(info.buyers.begin(), info.buyers.end(),
                     ByMember(&QVTopSeatsSeat::buyAmount, DescendingMissingLast));
    // Example: buyers with buyAmount 5, NaN, 8, 5 end as 8, 5, 5, NaN, the two 5s in their answer
    // order; sellers are sorted the same way by sellAmount.
    std::stable_sort(info.sellers.begin(), info.sellers.end(),
                     ByMember(&QVTopSeatsSeat::sellAmount, DescendingMissingLast));
  });
}

void QVTopSeatsMgr::ParseActiveStockList(std::shared_ptr<QVTopSeatsGetActiveStockListRequest>& request,
                                         QVTopSeatsGetActiveStockListResponse& response, const Json::Value& root) {
  ParseAnswer(request, response, root, kStatusAndArray,
              [](const Json::Value& payload, QVTopSeatsGetActiveStockListInfo& info) {
                // Same path as ParseDailyList, into the active-stock items.
                FillRecordsByPosition(payload, info.items);
              });
}

}  // namespace zel
