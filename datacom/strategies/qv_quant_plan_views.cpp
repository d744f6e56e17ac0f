// The parsers of the five views of one strategy: home, holdings, ranks, trades and lines.
#include <cstdint>
#include <cwchar>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "datacom/kit/answer_budget.h"
#include "datacom/kit/answer_opening.h"
#include "datacom/kit/answer_reading.h"
#include "datacom/kit/answer_text.h"
#include "datacom/kit/shared_text.h"
#include "datacom/strategies/qv_quant_plan_fields.h"
#include "datacom/strategies/qv_quant_plan_mgr.h"
#include "host/datamgr/qv_base_data.h"

namespace zel {

namespace {

// A holding without a chain is filed under "other", padded as the windows expect it.
constexpr wchar_t kOtherChain[] = L"其它  ";

// The stock of an element whose "symbol" arrives enciphered with the user's token when `enciphered`.
QVStockKey ReadStrategyStock(const Json::Value& element, const std::string& token, bool enciphered) {
  std::string symbol = ReadString(element, "symbol");
  if (enciphered) symbol = DecipherHexXor(token, symbol);
  uint8_t market = MarketCode(ReadString(element, "market"));
  return QVStockKey(market, symbol.c_str());
}

// Between -0.00001 and 0.00001, both excluded.
bool IsZeroWeight(double weight) { return weight > -0.00001 && weight < 0.00001; }

// The texts of a JSON array that the answer sends as a text.
void ReadStrategyTags(const Json::Value& payload, std::vector<std::wstring>& tags) {
  std::string text = ReadString(payload, "strategyTags");
  if (text.empty()) return;
  // The tags are the last thing read: a failure here (a text whose tree the answer's budget cannot take too) keeps
  // what came before.
  try {
    Json::Value array;
    if (!ParseAnswerText(text, array) || !array.isArray()) return;
    for (Json::ArrayIndex i = 0; i < array.size(); ++i) tags.push_back(BareWString(array[i]));
  } catch (const std::exception&) {
  }
}

// A null member, or an object without members, gives no series; an array gives one point per element, an object
// one point per member in the byte order of the names, any other value an empty series. Elements are read
// untested, and the series stands in `series` before its points are read.
void ReadLineSeries(const Json::Value& value, std::shared_ptr<QVQuantPlanLineReturns>& series) {
  if (value.isNull() || (value.isObject() && value.empty())) return;
  series = std::make_shared<QVQuantPlanLineReturns>();
  std::vector<QVQuantPlanLinePoint>& points = series->points;
  if (value.isArray()) {
    AppendRecords(value, points, ElementRule::kEveryElement);
  } else if (value.isObject()) {
    for (const std::string& name : value.getMemberNames()) {
      ChargeRecords<QVQuantPlanLinePoint>(1);
      QVQuantPlanLinePoint point;
      ReadFields(value[name], point);
      points.push_back(std::move(point));
    }
  }
}

// Every element of `array` fills the item at its position in `list` (FillByPosition); the list's count is set from
// what it holds once the fill ends, also when an element ends the parse or the items could not be made.
template <class List, class Fill>
void FillCounted(const Json::Value& array, List& list, Fill fill) {
  struct CountOnExit {
    List& list;
    ~CountOnExit() { list.count = static_cast<uint32_t>(list.items.size()); }
  } count_on_exit{list};
  FillByPosition(array, list.items, fill, ElementRule::kEveryElement);
}

}  // namespace

void QVQuantPlanMgr::ParseStrategyHome(std::shared_ptr<QVQuantPlanHomeRequest>& request,
                                       QVQuantPlanHomeResponse& response, const Json::Value& root) {
  ParseAnswer(request, response, root, kDataOfObjectRoot, [](const Json::Value& payload, QVQuantPlanHomeInfo& info) {
    ReadFields(payload, info);
    const Json::Value& curves = Member(payload, "returnCurve");
    info.returnCurve1 = quant_plan_fields::ArrayHolds(curves, 1);
    info.returnCurve2 = quant_plan_fields::ArrayHolds(curves, 2);
    info.historyGrade1 = quant_plan_fields::ArrayHolds(Member(payload, "historyGrade"), 1);
    // Fields and reports are read untested: one that is neither an object nor null ends the parse there.
    AppendRecords(Member(payload, "displayFields"), info.displayFields, ElementRule::kEveryElement);
    AppendRecords(Member(payload, "strategyReport"), info.strategyReport, ElementRule::kEveryElement);
    ReadStrategyTags(payload, info.strategyTags);
  });
}

void QVQuantPlanMgr::ParseStrategyHold(std::shared_ptr<QVFolioCommonRequest>& request, QVFolioHoldResponse& response,
                                       const Json::Value& root) {
  bool enciphered = request && request->strategyType == kEtfStrategy;
  ParseAnswer(request, response, root, kDataOfObjectRoot,
              [enciphered](const Json::Value& payload, QVFolioHoldList& list) {
                const Json::Value& holds = Member(payload, "holdInfo");
                if (!holds.isArray() || holds.empty()) return;
                std::string token = QVBaseData::GetUserToken();
                // The whole block stands before the first element is read: an element that ends the parse leaves the
                // rest default.
                FillCounted(holds, list, [&token, enciphered](const Json::Value& element, QVFolioHoldItem& item) {
                  item.stock = ReadStrategyStock(element, token, enciphered);
                  ReadFields(element, item);
                  if (item.chainName[0] == L'\0') std::wcscpy(item.chainName, kOtherChain);
                });
              });
}

void QVQuantPlanMgr::ParseStrategyRank(std::shared_ptr<QVFolioCommonRequest>& request, QVFolioRankResponse& response,
                                       const Json::Value& root) {
  bool enciphered = request && request->strategyType == kEtfStrategy;
  ParseAnswer(request, response, root, kDataOfObjectRoot,
              [enciphered](const Json::Value& payload, QVFolioRankList& list) {
                const Json::Value& ranks = Member(payload, "historyRank");
                if (!ranks.isArray() || ranks.empty()) return;
                std::string token = QVBaseData::GetUserToken();
                FillCounted(ranks, list, [&token, enciphered](const Json::Value& element, QVFolioRankItem& item) {
                  item.stock = ReadStrategyStock(element, token, enciphered);
                  ReadFields(element, item);
                });
              });
}

void QVQuantPlanMgr::ParseStrategyTrade(std::shared_ptr<QVFolioCommonRequest>& request, QVFolioTradeResponse& response,
                                        const Json::Value& root) {
  response.request = request;
  const Json::Value* payload = Payload(root, Envelope::kData);
  if (!payload || !payload->isObject()) return;
  const Json::Value& groups = Member(*payload, "stockGroups");
  if (!groups.isArray() || groups.empty()) return;
  std::string token = QVBaseData::GetUserToken();
  auto list = std::make_shared<QVFolioTradeList>();
  response.data = list;
  // The list is filled only once every group is read: a group that ends the parse leaves it empty.
  std::vector<QVFolioTradeItem> trades;
  for (Json::ArrayIndex g = 0; g < groups.size(); ++g) {
    const Json::Value& group = groups[g];
    const Json::Value& records = Member(group, "tradeRecords");
    if (!records.isArray() || records.empty()) continue;
    // Trade symbols arrive enciphered whatever the strategy type.
    QVStockKey stock = ReadStrategyStock(group, token, true);
    for (Json::ArrayIndex r = 0; r < records.size(); ++r) {
      const Json::Value& record = records[r];
      ChargeRecords<QVFolioTradeItem>(1);
      QVFolioTradeItem trade;
      trade.index = static_cast<uint32_t>(trades.size() + 1);
      trade.stock = stock;
      ReadFields(record, trade);
      trade.price = ReadDouble(record, trade.isSell ? "selPrice" : "buyPrice");
      // A trade that moves no weight tells its position as a rate: the sale's weight before, the purchase's after.
      if (IsZeroWeight(trade.beforeWeight) && IsZeroWeight(trade.targetWeight)) {
        (trade.isSell ? trade.beforeWeight : trade.targetWeight) = ReadDouble(record, "positionRate", 0.0);
      }
      trades.push_back(std::move(trade));
    }
  }
  list->count = static_cast<uint32_t>(trades.size());
  list->items = std::move(trades);
}

void QVQuantPlanMgr::ParseStrategyLine(std::shared_ptr<QVQuantPlanLineRequest>& request,
                                       QVQuantPlanLineInfoResponse& response, const Json::Value& root) {
  ParseAnswer(request, response, root, kDataObject, [](const Json::Value& payload, QVQuantPlanLineInfo& info) {
    ReadLineSeries(Member(payload, "benchmarkDayReturns"), info.benchmarkDayReturns);
    ReadLineSeries(Member(payload, "totalReturns"), info.totalReturns);
    ReadLineSeries(Member(payload, "historyDrawDowns"), info.historyDrawDowns);
    ReadLineSeries(Member(payload, "totalNetValues"), info.totalNetValues);
    ReadFields(payload, info);
    const Json::Value& repair = Member(payload, "maxDrawDownRepair");
    if (!repair.isObject()) return;
    auto record = std::make_shared<QVQuantPlanLineMaxDrawDownRepair>();
    ReadFields(repair, *record);
    record->repairStatus = ReadInt(repair, "repairStatus", info.drawDownRepairStatus);
    info.maxDrawDownRepair = std::move(record);
  });
}

}  // namespace zel
