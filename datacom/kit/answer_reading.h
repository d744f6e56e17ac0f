// How the feature managers' parsers read a server's JSON answer: envelopes, members with their conventional
// defaults, stock keys, markets, times, and the rules for arrays of items. Any thread; parsers run on the thread
// that delivers the completion.
//
// A member is looked up by name in an object; a missing member reads as null, never as an error. Looking a
// member up in a value that is neither an object nor null throws Json::LogicError, as the JSON library does:
// that ends the parse, and the completion notifies the window with what was filled so far.
#pragma once

#include <json/json.h>

#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "datacom/include/qv_missing_double.h"
#include "datacom/include/qv_stock_key.h"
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

// Times, set in place: a member that holds no number leaves `time` as it was (unset in a new record).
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

// The host's market code of a market name; only its low 8 bits fit a key.
uint8_t MarketCode(const std::string& market_name);
// A stock from the members `code_name` ("symbol", or "code") and "market" of `object`.
QVStockKey ReadStockKey(const Json::Value& object, std::string_view code_name = "symbol");

// Where an answer's payload lies.
enum class Envelope {
  kData,       // "data"
  kResObject,  // "resObject"
  kDataUpper,  // "Data"
};

// The envelope's member of the root (null when missing); nullptr when the root is not an object.
const Json::Value* Payload(const Json::Value& root, Envelope envelope);

// "resObject" answers that carry their status beside the payload: reads "resCode" into `response.resCode` and
// "resMessage" into `response.resMessage` first, whatever they say.
template <class Response>
const Json::Value* ResObjectPayload(const Json::Value& root, Response& response) {
  if (!root.isObject()) return nullptr;
  response.resCode = ReadString(root, "resCode");
  response.resMessage = ReadWString(root, "resMessage");
  return Payload(root, Envelope::kResObject);
}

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

}  // namespace detail

// An array with at least one element: `items` becomes one default item per element, and the elements that
// the rule takes fill the item at their position, in order. Anything else leaves `items` as it was.
template <class Item, ItemFill<Item> Fill>
void FillByPosition(const Json::Value& array, std::vector<Item>& items, Fill fill,
                    ElementRule rule = ElementRule::kObjectsOnly) {
  if (!array.isArray() || array.empty()) return;
  items.assign(array.size(), Item());
  for (Json::ArrayIndex i = 0; i < array.size(); ++i) {
    const Json::Value& element = array[i];
    if (rule == ElementRule::kObjectsOnly && !element.isObject()) continue;
    detail::FillItem(fill, element, items[i], i);
  }
}

// An array with at least one element: one item filled from each element that the rule takes is appended, in
// order; the others leave no trace. An item whose fill throws is not appended.
template <class Item, ItemFill<Item> Fill>
void AppendItems(const Json::Value& array, std::vector<Item>& items, Fill fill,
                 ElementRule rule = ElementRule::kObjectsOnly) {
  if (!array.isArray() || array.empty()) return;
  for (Json::ArrayIndex i = 0; i < array.size(); ++i) {
    const Json::Value& element = array[i];
    if (rule == ElementRule::kObjectsOnly && !element.isObject()) continue;
    Item item{};
    detail::FillItem(fill, element, item, i);
    items.push_back(std::move(item));
  }
}

// One field of a record and the member it is read from, with the reader and default its type implies: signed
// and unsigned integers 0, doubles NaN, bools false, texts empty, times in milliseconds (ReadMillisecondsTime),
// and stock keys from this code member and "market" (ReadStockKey).
template <class Record>
struct MemberField {
  std::string_view name;
  std::variant<int32_t Record::*, uint32_t Record::*, int64_t Record::*, uint64_t Record::*, double Record::*,
               float Record::*, bool Record::*, std::string Record::*, std::wstring Record::*, QVTimeTD Record::*,
               QVStockKey Record::*>
      field;
};

// Reads every field of the table from `object`, in table order.
template <class Record>
void ReadFields(const Json::Value& object, Record& record,
                std::span<const MemberField<std::type_identity_t<Record>>> fields) {
  for (const MemberField<Record>& entry : fields) {
    std::visit(
        [&](auto pointer) {
          auto& target = record.*pointer;
          using Field = std::remove_reference_t<decltype(target)>;
          if constexpr (std::is_same_v<Field, int32_t>) {
            target = ReadInt(object, entry.name);
          } else if constexpr (std::is_same_v<Field, uint32_t>) {
            target = ReadUInt(object, entry.name);
          } else if constexpr (std::is_same_v<Field, int64_t>) {
            target = ReadInt64(object, entry.name);
          } else if constexpr (std::is_same_v<Field, uint64_t>) {
            target = ReadUInt64(object, entry.name);
          } else if constexpr (std::is_same_v<Field, double>) {
            target = ReadDouble(object, entry.name);
          } else if constexpr (std::is_same_v<Field, float>) {
            target = ReadFloat(object, entry.name);
          } else if constexpr (std::is_same_v<Field, bool>) {
            target = ReadBool(object, entry.name);
          } else if constexpr (std::is_same_v<Field, std::string>) {
            target = ReadString(object, entry.name);
          } else if constexpr (std::is_same_v<Field, std::wstring>) {
            target = ReadWString(object, entry.name);
          } else if constexpr (std::is_same_v<Field, QVTimeTD>) {
            ReadMillisecondsTime(object, entry.name, target);
          } else {
            target = ReadStockKey(object, entry.name);
          }
        },
        entry.field);
  }
}

}  // namespace zel
