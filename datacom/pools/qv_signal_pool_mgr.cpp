/*
 * Serves the two signal-pool request types of the module "signalpool", both sent by POST. Init
 * registers one handler per type, and each handler gives SendInterfaceRequest a parameter builder
 * and a static parser. The stock-pool builder drops filters the host left unset: negative numbers,
 * invalid days and empty keywords. It also maps the sort column code to a column name. The
 * stock-pool parser leaves the work to ParseAnswer. The latest-time parser reads the root itself,
 * because its payload is a bare date text.
 */
#include "datacom/pools/qv_signal_pool_mgr.h"

#include <optional>
#include <string>

#include "datacom/include/qv_request_types.h"
#include "datacom/kit/answer_opening.h"
#include "datacom/kit/interface_request.h"
#include "datacom/kit/register_manager.h"
#include "datacom/kit/request_values.h"
#include "datacom/pools/qv_signal_pool_fields.h"

namespace zel {

namespace {

// Constructed at static initialisation, this registers the manager in the slot kSignalPool.
const RegisterManager<QVSignalPoolMgr> kRegistration(ManagerSlot::kSignalPool);

constexpr char kModule[] = "signalpool";

// Maps the host's column code to the name that is sent. For example, sortColumn 4 sends "hsl" and
// 9 sends "limitUpNum".
constexpr CodeText kSortColumns[] = {
    {1, "tradeDate"},  {2, "latestUpdown"}, {3, "newprice"}, {4, "hsl"},
    {5, "netbigin"},   {6, "amount"},       {7, "volume"},   {8, "secondaryIndustrySectorName"},
    {9, "limitUpNum"},
};

// The payload sits under the envelope member, and the response's own fields are read from the root
// as well.
constexpr AnswerForm kStatusAndObject{.envelope = Envelope::kResObject, .rootFields = true};

// A filter that the host marks unused with a negative number.
std::optional<int32_t> WhenSet(int32_t value) {
  // Only negatives mean unset. A dayPeriod of -1 yields no value, while 0 is still sent as 0.
  if (value < 0) return std::nullopt;
  return value;
}

// A day that is sent only when the host gave one.
std::optional<std::string> DayWhenValid(const QVTimeTD& day) {
  // A day the host left invalid yields no value instead of a date text.
  if (!day.isValid()) return std::nullopt;
  return DateText(day);
}

}  // namespace

void QVSignalPoolMgr::Init() {
  static constexpr HandlerEntry<QVSignalPoolMgr> kHandlers[] = {
      {kSignalPoolGetStockPool, &QVSignalPoolMgr::OnGetStockPoolRequest},
      {kSignalPoolGetLatestStockPoolTime, &QVSignalPoolMgr::OnGetLatestStockPoolTimeRequest},
  };
  RegisterHandlers(this, kHandlers);
}

void QVSignalPoolMgr::OnGetStockPoolRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParseGetStockPool, {kModule, "getStockPool", SendMethod::kPost},
                       [](QVSignalPoolGetStockPoolRequest& asked) {
                         // calculateFlag is always "1". The trade day is sent as "tradeDayStr",
                         // not under its record name.
                         return QueryParams{
                             {"identifier", asked.identifier},
                             {"page", asked.page},
                             {"rows", asked.rows},
                             {"calculateFlag", "1"},
                             {"tradeDayStr", DayWhenValid(asked.tradeDay)},
                             {"dayPeriod", WhenSet(asked.dayPeriod)},
                             {"sortColumn", TextOfCode(asked.sortColumn, kSortColumns)},
                             {"sortDirection", SortOrderText(asked.sortDirection, SortOrderScheme::kAscDesc)},
                             {"searchKeywords", TextUnlessEmpty(asked.searchKeywords)},
                             {"stockPoolUseType", WhenSet(asked.stockPoolUseType)},
                             {"startDate", DayWhenValid(asked.startDate)},
                             {"endDate", DayWhenValid(asked.endDate)},
                             {"dateLimit", WhenSet(asked.dateLimit)},
                         };
                       });
}

void QVSignalPoolMgr::OnGetLatestStockPoolTimeRequest(QvRequest* source) {
  // The only parameter is the pool's identifier.
  SendInterfaceRequest(source, &ParseGetLatestStockPoolTime, {kModule, "getLatestStockPoolTime", SendMethod::kPost},
                       [](QVSignalPoolGetLatestStockPoolTimeRequest& asked) {
                         return QueryParams{{"identifier", asked.identifier}};
                       });
}

void QVSignalPoolMgr::ParseGetStockPool(std::shared_ptr<QVSignalPoolGetStockPoolRequest>& request,
                                        QVSignalPoolGetStockPoolResponse& response, const Json::Value& root) {
  // The whole answer is read through the tables, with the status read from the root.
  ParseAnswer(request, response, root, kStatusAndObject);
}

void QVSignalPoolMgr::ParseGetLatestStockPoolTime(std::shared_ptr<QVSignalPoolGetLatestStockPoolTimeRequest>& request,
                                                  QVSignalPoolGetLatestStockPoolTimeResponse& response,
                                                  const Json::Value& root) {
  // The request is attached before any check, so even an answer that is not an object returns the
  // request with its response.
  response.request = request;
  if (!root.isObject()) return;
  // Reads the response's table from the root, the request and status fields among it.
  // stockPoolTime is a ByHand row, so its data is filled below.
  ReadFields(root, response);
  // The day comes as the payload's bare text; an empty one means the pool has none.
  std::string day = ReadString(root, "resObject");
  // When the text is empty, response.data is left as it was and no info record is made.
  if (day.empty()) return;
  response.data = std::make_shared<QVSignalPoolGetLatestStockPoolTimeInfo>();
  // The text is parsed with the date format, and kKeepOnMismatch applies when it does not match.
  response.data->stockPoolTime.Reset(day, kDateFormat, TIMETD_TYPE::kKeepOnMismatch);
}

}  // namespace zel
