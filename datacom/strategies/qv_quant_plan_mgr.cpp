/*
 * Serves the quant strategy products. Init registers two named queries, answered from the local
 * list file, and six handlers. Each handler gives its request to SendInterfaceRequest together
 * with a static parser, the module interface to call and a builder of query parameters. The five
 * strategy views choose a stock or ETF interface from the request's strategy type through
 * ViewCall. The list file is read again on each use, the strategy list's parser puts the held
 * local products ahead of the server's, and nothing is kept between calls.
 */
#include "datacom/strategies/qv_quant_plan_mgr.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "datacom/include/qv_request_types.h"
#include "datacom/kit/answer_budget.h"
#include "datacom/kit/answer_opening.h"
#include "datacom/kit/answer_reading.h"
#include "datacom/kit/interface_request.h"
#include "datacom/kit/local_json_file.h"
#include "datacom/kit/register_manager.h"
#include "datacom/kit/request_values.h"
#include "datacom/kit/strategy_list.h"
#include "datacom/kit/sync_query.h"
#include "datacom/strategies/qv_quant_plan_fields.h"

namespace zel {

namespace {

// Built during static initialisation for the kQuantPlan slot.
const RegisterManager<QVQuantPlanMgr> kRegistration(ManagerSlot::kQuantPlan);

// Used both as the interfaces' module and as the name the local list file is read under.
constexpr char kModule[] = "quantplan";

// The list file is read anew for every question: the installation may replace it at any time.
Json::Value LocalListRoot() { return ReadLocalJsonFile(kModule, "list"); }

// The strategy type of the server's 1 and 2; none for any other.
std::optional<int32_t> StrategyTypeOfServer(uint32_t server_type) {
  // For example, server type 2 gives kEtfStrategy, while 0 or 3 gives none and ParseStrategyList
  // skips that element.
  if (server_type == 1) return kStockStrategy;
  if (server_type == 2) return kEtfStrategy;
  return std::nullopt;
}

// A view asks the ETF interface for an ETF strategy and the stock interface for anything else.
InterfaceCall ViewCall(int32_t strategy_type, std::string_view stock_name, std::string_view etf_name) {
  // Only kEtfStrategy takes etf_name; every other value, an unknown type included, goes to the
  // stock interface.
  return {kModule, strategy_type == kEtfStrategy ? etf_name : stock_name};
}

// The one parameter of a strategy's views.
template <class Req>
QueryParams CourseParams(Req& asked) {
  // Only courseId is sent, so the paging and stock of a holdings or ranks request never reach the
  // server.
  return {{"course_id", asked.courseId}};
}

}  // namespace

void QVQuantPlanMgr::Init() {
  // Named queries are answered synchronously on the asking thread through the static OnListQuery
  // and OnDetailQuery.
  RegisterSyncQuery(kQuantPlanListQuery, SyncQueryHandler<QVQuantPlanRequest, QVQuantPlanList>(&OnListQuery));
  RegisterSyncQuery(kQuantPlanDetailQuery,
                    SyncQueryHandler<QVQuantPlanRequestDetail, QVQuantPlanBrief>(&OnDetailQuery));
  // The table is static, so its pointers outlive Init; RegisterHandlers binds each request type to
  // its member function on this.
  static constexpr HandlerEntry<QVQuantPlanMgr> kHandlers[] = {
      {kQuantPlanStrategyList, &QVQuantPlanMgr::OnStrategyListRequest},
      {kQuantPlanStrategyHome, &QVQuantPlanMgr::OnStrategyHomeRequest},
      {kQuantPlanStrategyHold, &QVQuantPlanMgr::OnStrategyHoldRequest},
      {kQuantPlanStrategyRank, &QVQuantPlanMgr::OnStrategyRankRequest},
      {kQuantPlanStrategyTrade, &QVQuantPlanMgr::OnStrategyTradeRequest},
      {kQuantPlanStrategyLine, &QVQuantPlanMgr::OnStrategyLineRequest},
  };
  RegisterHandlers(this, kHandlers);
}

void QVQuantPlanMgr::OnStrategyListRequest(QvRequest* source) {
  // The list has one interface for both kinds of strategy and sends no parameters.
  SendInterfaceRequest(source, &ParseStrategyList, {kModule, "strategylist"});
}

void QVQuantPlanMgr::OnStrategyHomeRequest(QvRequest* source) {
  SendInterfaceRequest(
      source, &ParseStrategyHome,
      [](const QVQuantPlanHomeRequest& asked) {
        return ViewCall(asked.strategyType, "strategyhome", "etfstrategyhome");
      },
      &CourseParams<QVQuantPlanHomeRequest>);
}

void QVQuantPlanMgr::OnStrategyHoldRequest(QvRequest* source) {
  SendInterfaceRequest(
      source, &ParseStrategyHold,
      [](const QVFolioCommonRequest& asked) { return ViewCall(asked.strategyType, "strategyhold", "etfstrategyhold"); },
      &CourseParams<QVFolioCommonRequest>);
}

void QVQuantPlanMgr::OnStrategyRankRequest(QvRequest* source) {
  SendInterfaceRequest(
      source, &ParseStrategyRank,
      [](const QVFolioCommonRequest& asked) { return ViewCall(asked.strategyType, "strategyrank", "etfstrategyrank"); },
      &CourseParams<QVFolioCommonRequest>);
}

void QVQuantPlanMgr::OnStrategyTradeRequest(QvRequest* source) {
  SendInterfaceRequest(
      source, &ParseStrategyTrade,
      [](const QVFolioCommonRequest& asked) {
        return ViewCall(asked.strategyType, "strategytrade", "etfstrategytrade");
      },
      [](QVFolioCommonRequest& asked) {
        QueryParams params{
            {"course_id", asked.courseId},
            {"pageNo", asked.pageNo},
            {"pageSize", asked.pageSize},
            {"supportPositionAdjust", "true"},
        };
        // StockCodeText gives an empty text when the request names no stock.
        std::string code = StockCodeText(asked.stock);
        // Without a stock the trades of every stock are asked for.
        if (!code.empty()) {
          // market is sent only together with symbol.
          params.emplace_back("market", MarketName(asked.stock.market));
          params.emplace_back("symbol", std::move(code));
        }
        return params;
      });
}

void QVQuantPlanMgr::OnStrategyLineRequest(QvRequest* source) {
  SendInterfaceRequest(
      source, &ParseStrategyLine,
      [](const QVQuantPlanLineRequest& asked) {
        return ViewCall(asked.strategyType, "strategyline", "etfstrategyline");
      },
      [](QVQuantPlanLineRequest& asked) {
        return QueryParams{{"course_id", asked.courseId}, {"timePeriod", asked.timePeriod}};
      });
}

bool QVQuantPlanMgr::OnListQuery(const QVQuantPlanRequest& request, QVQuantPlanList& list) {
  // Nothing catches here: a throw from ParseLocalList reaches the asker.
  return ParseLocalList(request, list, LocalListRoot());
}

bool QVQuantPlanMgr::OnDetailQuery(const QVQuantPlanRequestDetail& request, QVQuantPlanBrief& product) {
  return ParseLocalDetail(request, product, LocalListRoot());
}

void QVQuantPlanMgr::ParseLocalItem(const Json::Value& element, QVQuantPlanBrief& product) {
  // ReadFields skips hasPower and expiry as ByHand rows; they are then set from the right looked
  // up by the product's power code, and an absent expiry leaves the default.
  ReadFields(element, product);
  ProductRight right = LookUpProductRight(product.power);
  product.hasPower = right.held;
  if (right.expiry) product.expiry = *right.expiry;
}

bool QVQuantPlanMgr::ParseLocalList(const QVQuantPlanRequest& request, QVQuantPlanList& list, const Json::Value& root) {
  // With no entries the answer is false, and the list stays as it was given.
  const Json::Value* entries = LocalStrategyEntries(root);
  if (!entries) return false;
  for (Json::ArrayIndex i = 0; i < entries->size(); ++i) {
    QVQuantPlanBrief product;
    ParseLocalItem((*entries)[i], product);
    // A right held without a record of its end still counts as held.
    if (product.hasPower || !request.heldOnly) list.items.push_back(std::move(product));
  }
  // An empty entries array still answers true, with no items.
  return true;
}

bool QVQuantPlanMgr::ParseLocalDetail(const QVQuantPlanRequestDetail& request, QVQuantPlanBrief& product,
                                      const Json::Value& root) {
  const Json::Value* entries = LocalStrategyEntries(root);
  if (!entries) return false;
  for (Json::ArrayIndex i = 0; i < entries->size(); ++i) {
    const Json::Value& element = (*entries)[i];
    // The first element whose "power" text equals the request's wins; later duplicates are never
    // read.
    if (ReadString(element, "power") != request.power) continue;
    ParseLocalItem(element, product);
    return true;
  }
  // A code that no product has answers with a default product, which the host reads as held.
  return true;
}

void QVQuantPlanMgr::ParseStrategyList(std::shared_ptr<QVDataComRequest>&, QVQuantPlanRequestResponse& response,
                                       const Json::Value& root) {
  // The list is attached before anything is read, so even an answer without a payload yields an
  // empty list rather than none.
  auto list = std::make_shared<QVQuantPlanList>();
  response.data = list;
  // The held local products come first; a list file that cannot be used leaves the server's products alone.
  try {
    ParseLocalList(QVQuantPlanRequest{.heldOnly = true}, *list, LocalListRoot());
  } catch (...) {
    // What was appended before the failure stays.
  }
  const Json::Value* payload = Payload(root, Envelope::kData);
  if (!payload || !payload->isObject()) return;
  const Json::Value& products = Member(*payload, "list");
  if (!products.isArray()) return;
  // Elements are read untested: one that is neither an object nor null ends the parse there.
  for (Json::ArrayIndex i = 0; i < products.size(); ++i) {
    const Json::Value& element = products[i];
    // Any type other than 1 or 2 drops the element before it is charged or built.
    std::optional<int32_t> type = StrategyTypeOfServer(ReadUInt(element, "strategyType"));
    if (!type) continue;
    // Each kept product is charged to the answer budget before it is made.
    ChargeRecords<QVQuantPlanBrief>(1);
    QVQuantPlanBrief product;
    // fromServer is set only here; local products keep the default.
    product.fromServer = true;
    product.strategyType = *type;
    product.title = ReadWString(element, "courseName");
    product.desc = ReadWString(element, "desc");
    // "courseNo" is stored as the power code, the key local products are looked up by; no right is
    // looked up for server products.
    product.power = ReadString(element, "courseNo");
    // The same "returnCurve" array is searched twice, once for 1 and once for 2.
    product.returnCurve1 = quant_plan_fields::ArrayHolds(Member(element, "returnCurve"), 1);
    product.returnCurve2 = quant_plan_fields::ArrayHolds(Member(element, "returnCurve"), 2);
    product.historyGrade1 = quant_plan_fields::ArrayHolds(Member(element, "historyGrade"), 1);
    product.reportCount = ReadUInt(element, "countStrategyReport");
    list->items.push_back(std::move(product));
  }
}

}  // namespace zel
