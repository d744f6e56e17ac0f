// How the feature managers' parsers read a server's JSON answer: members with their conventional defaults, stock
// keys, markets, times, bare values, and the rules for arrays of items. Any thread; parsers run on the thread
// that delivers the completion.
//
// A member is looked up by name in an object; a missing member reads as null, never as an error. Looking a
// member up in a value that is neither an object nor null throws Json::LogicError, as the JSON library does:
// that ends the parse, and the completion notifies the window with what was filled so far.
#pragma once

#include <json/json.h>

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datacom/include/qv_missing_double.h"
#include "datacom/include/qv_stock_key.h"
#include "datacom/kit/answer_budget.h"
#include "host/datamgr/qv_time_td.h"

namespace zel {

inline constexpr char kDateFormat[] = "%04d-%02d-%02d";
inline constexpr char kDateTimeFormat[] = "%04d-%02d-%02d %02d:%02d:%02d";

// The member `name` of `object`, or the shared null value when it has none.
const Json::Value& Member(const Json::Value& object, std::string_view name);

// A member through the host's reader of its type; the default for a missing, null or wrongly typed member.
int32_t ReadInt(const Json::Value& object, std::string_view name, int32_t default_value = 0);
uint32_t ReadUInt(const Json::Value& object, std::string_view name, uint32_t default_value = 0);
int64_t ReadInt64(const Json::Value& object, std::string_view name, int64_t default_value = 0);
uint64_t ReadUInt64(const Json::Value& object, std::string_view name);
double ReadDouble(const Json::Value& object, std::string_view name, double default_value = kMissingDouble);
float ReadFloat(const Json::Value& object, std::string_view name);
bool ReadBool(const Json::Value& object, std::string_view name, bool default_value = false);
// UTF-8 as received.
std::string ReadString(const Json::Value& object, std::string_view name);
std::wstring ReadWString(const Json::Value& object, std::string_view name);

// The same readers with the default for a missing, null or wrongly typed member as an overload on its type.
int32_t ReadOr(const Json::Value& object, std::string_view name, int32_t fallback);
uint32_t ReadOr(const Json::Value& object, std::string_view name, uint32_t fallback);
int64_t ReadOr(const Json::Value& object, std::string_view name, int64_t fallback);
double ReadOr(const Json::Value& object, std::string_view name, double fallback);
bool ReadOr(const Json::Value& object, std::string_view name, bool fallback);

// Times, set in place. A missing, null or non-number member reads as 0 and so gives second 0, a valid time.
// Milliseconds since the epoch, divided by 1000 toward zero: -1500 ms is -1 s.
void ReadMillisecondsTime(const Json::Value& object, std::string_view name, QVTimeTD& time);
// The same, read and divided unsigned: a negative number counts as 0.
void ReadUnsignedMillisecondsTime(const Json::Value& object, std::string_view name, QVTimeTD& time);
// Seconds since the epoch, stored unchanged.
void ReadSecondsTime(const Json::Value& object, std::string_view name, QVTimeTD& time);
// A text in `format` (kDateFormat, kDateTimeFormat), also an empty one, handed to QVTimeTD::Reset with `type`,
// which says what a text that does not fit does to `time`.
void ReadTextTime(const Json::Value& object, std::string_view name, std::string_view format, TIMETD_TYPE type,
                  QVTimeTD& time);

// Bare values: array elements that are the value itself (a text, a time), read as the member readers read them.
std::string BareString(const Json::Value& element);
std::wstring BareWString(const Json::Value& element);
int32_t BareInt(const Json::Value& element);
uint32_t BareUInt(const Json::Value& element);
QVTimeTD BareMillisecondsTime(const Json::Value& element);
QVTimeTD BareSecondsTime(const Json::Value& element);

// The host's market code of a market name; only its low 8 bits fit a key.
uint8_t MarketCode(const std::string& market_name);
// A stock from the members `code_name` ("symbol", or "code") and "market" of `object`.
QVStockKey ReadStockKey(const Json::Value& object, std::string_view code_name = "symbol");

// Which elements of an answer's array fill items.
enum class ElementRule {
  // Only objects; other elements leave their place alone.
  kObjectsOnly,
  // Every element, untested: null fills defaults, and a number, text or array throws at its first lookup.
  kEveryElement,
};

// `fill` is called as fill(element, item), or fill(element, item, index) with the element's position in the array.
template <class Fill, class Item>
concept ItemFill =
    std::invocable<Fill&, const Json::Value&, Item&> || std::invocable<Fill&, const Json::Value&, Item&, size_t>;

namespace detail {

template <class Item, ItemFill<Item> Fill>
void FillItem(Fill& fill, const Json::Value& element, Item& item, size_t index) {
  if constexpr (std::invocable<Fill&, const Json::Value&, Item&, size_t>) {
    fill(element, item, index);
  } else {
    fill(element, item);
  }
}

// take(element, index) for every position of `array` in order, a position that holds nothing as null. The array
// is walked: looking each index up would search its tree every time.
template <class Take>
void ForEachPosition(const Json::Value& array, Take take) {
  Json::ArrayIndex position = 0;
  for (auto element = array.begin(); element != array.end(); ++element) {
    for (; position < element.index(); ++position) take(Json::Value::nullSingleton(), position);
    take(*element, position++);
  }
}

inline bool Takes(ElementRule rule, const Json::Value& element) {
  return rule == ElementRule::kEveryElement || element.isObject();
}

}  // namespace detail

// An array with at least one element: `items` becomes one default item per element, and the elements that
// the rule takes fill the item at their position, in order. Anything else leaves `items` as it was. Here and in
// AppendItems the items are charged to the answer's budget (answer_budget.h) before they are made.
template <class Item, ItemFill<Item> Fill>
void FillByPosition(const Json::Value& array, std::vector<Item>& items, Fill fill,
                    ElementRule rule = ElementRule::kObjectsOnly) {
  if (!array.isArray() || array.empty()) return;
  ChargeRecords<Item>(array.size());
  items.assign(array.size(), Item());
  detail::ForEachPosition(array, [&](const Json::Value& element, Json::ArrayIndex index) {
    if (detail::Takes(rule, element)) detail::FillItem(fill, element, items[index], index);
  });
}

// An array with at least one element: one item filled from each element that the rule takes is appended, in
// order; the others leave no trace. An item whose fill throws is not appended.
template <class Item, ItemFill<Item> Fill>
void AppendItems(const Json::Value& array, std::vector<Item>& items, Fill fill,
                 ElementRule rule = ElementRule::kObjectsOnly) {
  if (!array.isArray() || array.empty()) return;
  size_t taken = 0;
  for (const Json::Value& element : array) taken += detail::Takes(rule, element) ? 1 : 0;
  ChargeRecords<Item>(taken);
  // A first list takes the room it needs at once, rather than up to twice that as it grows.
  if (items.empty()) items.reserve(taken);
  detail::ForEachPosition(array, [&](const Json::Value& element, Json::ArrayIndex index) {
    if (!detail::Takes(rule, element)) return;
    Item item{};
    detail::FillItem(fill, element, item, index);
    items.push_back(std::move(item));
  });
}

}  // namespace zel
