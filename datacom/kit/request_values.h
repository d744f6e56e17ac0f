// The values that feature managers' requests send: sort orders, texts from a manager's code table, paging, dates,
// trading days, markets and flags, as parameter texts or name/value pairs ready for ParamReqInfo::AddParam.
// Any thread; handlers run on the host's dispatching thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "datacom/include/qv_stock_key.h"
#include "host/datamgr/qv_time_td.h"

namespace zel {

// A parameter's name and value, in the form of ParamReqInfo::params.
using RequestParam = std::pair<std::string, std::string>;

// How a request writes its sort order; a value that the scheme does not name sends no sort order.
enum class SortOrderScheme {
  // 0 "desc", 1 "asc".
  kDescAsc,
  // 1 "asc", 2 "desc".
  kAscDesc,
  // 0 "0", 1 "1".
  kDigits,
};

std::optional<std::string> SortOrderText(int32_t sort_type, SortOrderScheme scheme);

// One entry of a manager's table from a host code (a sort field, a tag) to the text the server expects.
struct CodeText {
  int32_t code;
  const char* text;
};

// The text of `code` in `table`; none for a code the table lacks (the parameter is then left out).
std::optional<std::string> TextOfCode(int32_t code, std::span<const CodeText> table);

// The code of the entry whose text equals `text` exactly; none for a text the table lacks.
std::optional<int32_t> CodeForText(std::string_view text, std::span<const CodeText> table);

// "pageNo" and "pageSize" as unsigned decimals, in that order.
std::vector<RequestParam> PageParams(uint32_t page_no, uint32_t page_size);

// The day of `time` as "yyyy-mm-dd"; empty when it holds no time.
std::string DateText(const QVTimeTD& time);
// A "tradingDay" in milliseconds or in seconds since the epoch; none when `time` is not valid (or, in
// milliseconds, too far from the epoch to be a day).
std::optional<int64_t> TradingDayMilliseconds(const QVTimeTD& time);
std::optional<int64_t> TradingDaySeconds(const QVTimeTD& time);

// The market name that a "market" parameter sends for the host's market code; empty for an unknown code.
std::string MarketName(uint8_t market_code);

// The code of a host's stock key as text; the host's field need not end in a NUL.
std::string StockCodeText(const QVStockKey& stock);

// The text, or none for an empty one (a parameter sent only when it says something).
std::optional<std::string> TextUnlessEmpty(std::string text);

// "1" for true, "0" for false.
const char* FlagText(bool flag);

}  // namespace zel
