/*
 * Turns host values into the texts that request parameters carry, mostly by linear scans of small
 * constant tables, where the first matching entry wins and a missing entry gives none.
 */
#include "datacom/kit/request_values.h"

#include <cstring>
#include <limits>

#include "datacom/kit/answer_reading.h"
#include "host/datamgr/qv_base_data_convert.h"

namespace zel {

namespace {

struct SortOrderName {
  SortOrderScheme scheme;
  int32_t sort_type;
  const char* text;
};

// The same sort_type means different words per scheme: 1 is "asc" under kDescAsc and kAscDesc and
// "1" under kDigits, 2 is named only by kAscDesc, and 0 by every scheme except kAscDesc.
constexpr SortOrderName kSortOrderNames[] = {
    {SortOrderScheme::kDescAsc, 0, "desc"}, {SortOrderScheme::kDescAsc, 1, "asc"},
    {SortOrderScheme::kAscDesc, 1, "asc"},  {SortOrderScheme::kAscDesc, 2, "desc"},
    {SortOrderScheme::kDigits, 0, "0"},     {SortOrderScheme::kDigits, 1, "1"},
};

}  // namespace

std::optional<std::string> SortOrderText(int32_t sort_type, SortOrderScheme scheme) {
  for (const SortOrderName& name : kSortOrderNames) {
    if (name.scheme == scheme && name.sort_type == sort_type) return name.text;
  }
  return std::nullopt;
}

std::optional<std::string> TextOfCode(int32_t code, std::span<const CodeText> table) {
  for (const CodeText& entry : table) {
    if (entry.code == code) return entry.text;
  }
  return std::nullopt;
}

std::optional<int32_t> CodeForText(std::string_view text, std::span<const CodeText> table) {
  for (const CodeText& entry : table) {
    if (text == entry.text) return entry.code;
  }
  return std::nullopt;
}

std::vector<RequestParam> PageParams(uint32_t page_no, uint32_t page_size) {
  return {{"pageNo", std::to_string(page_no)}, {"pageSize", std::to_string(page_size)}};
}

std::string DateText(const QVTimeTD& time) { return time.toDate(kDateFormat, ""); }

std::optional<int64_t> TradingDayMilliseconds(const QVTimeTD& time) {
  // Bounds the seconds so that multiplying by 1000 cannot overflow int64_t; a time beyond the
  // bound gives none, as an invalid one does.
  constexpr int64_t kLimit = std::numeric_limits<int64_t>::max() / 1000;
  int64_t seconds = time.toTimeStamp();
  if (!time.isValid() || seconds > kLimit || seconds < -kLimit) return std::nullopt;
  return seconds * 1000;
}

std::optional<int64_t> TradingDaySeconds(const QVTimeTD& time) {
  if (!time.isValid()) return std::nullopt;
  return time.toTimeStamp();
}

std::string MarketName(uint8_t market_code) { return QVBaseDataConvert::ConvertCodeToMarketName(market_code); }

std::string StockCodeText(const QVStockKey& stock) {
  // strnlen stops at kStockCodeSize, so a code field with no NUL is read only to its end.
  return std::string(stock.code, strnlen(stock.code, kStockCodeSize));
}

std::optional<std::string> TextUnlessEmpty(std::string text) {
  if (text.empty()) return std::nullopt;
  return text;
}

const char* FlagText(bool flag) { return flag ? "1" : "0"; }

}  // namespace zel
