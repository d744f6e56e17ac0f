// A record's field table: every field by its name, the answer member a parser reads it from and how. The one
// table serves the parser (ReadFields), the host program's printer (RecordToJson) and the command line's request
// filler (FillRecord), so that a record cannot be read one way and printed another. Tables are constants; any
// thread.
//
// A manager describes each of its records once, in a header beside the manager (the host program includes it):
//
//   constexpr auto RecordFields(Tag<QVEarnScanClueItem>) {
//     using R = QVEarnScanClueItem;
//     return std::to_array<FieldRow<R>>({
//         Field<&R::stock>("stock").From("symbol"),     // member "symbol", with "market"
//         Field<&R::maxRate>("maxRate"),                // member "maxRate", NaN when missing
//         Field<&R::typeIsOne>("typeIsOne").From("type").Read(Equals<1>{}),
//         Field<&R::excessDetail>("excessDetail"),      // an array of records: each object fills its place
//         Field<&R::cards>("cards").ByHand(),           // printed, but filled by the parser's own code
//     });
//   }
//
// Conventional readers by field type: integers 0, doubles NaN, bools false, texts empty, times in milliseconds,
// stock keys from the code member and "market", lists of records by position (objects fill, others stay default).
// A field whose type has no conventional reader (a shared record, the echoed request) is filled by hand. Other
// readers are rules (Default, Equals, Seconds, TextTime, CodeOfText, ...: a new rule is one small struct) or a
// function of the manager's own, passed to Read.
#pragma once

#include <json/json.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "datacom/include/qv_data_com_records.h"
#include "datacom/kit/answer_reading.h"
#include "datacom/kit/record_json.h"
#include "datacom/kit/request_values.h"

namespace zel {

// Names a record type for RecordFields, which each described record overloads.
template <class Record>
struct Tag {};

template <class Record>
struct FieldRow;

// Fills one field of `record` from the answer's `object`; `row.member` names the member.
template <class Record>
using FieldReader = void (*)(const Json::Value& object, const FieldRow<Record>& row, Record& record);

template <class Record>
struct FieldRow {
  // The field's own name, as printed and as filled from the command line.
  std::string_view name;
  // The answer's member that the reader reads.
  std::string_view member;
  // Null: the parser fills the field by hand.
  FieldReader<Record> read = nullptr;
  Json::Value (*print)(const Record& record) = nullptr;
  bool (*fill)(const Json::Value& value, Record& record) = nullptr;
};

template <class Pointer>
struct MemberPointerTraits;
template <class R, class T>
struct MemberPointerTraits<T R::*> {
  using Record = R;
  using Type = T;
};

template <auto Pointer>
using RecordOf = typename MemberPointerTraits<decltype(Pointer)>::Record;
template <auto Pointer>
using FieldTypeOf = typename MemberPointerTraits<decltype(Pointer)>::Type;

// The conventional readers, by field type (a new type is one overload).
void ReadMember(const Json::Value& object, std::string_view name, int32_t& target);
void ReadMember(const Json::Value& object, std::string_view name, uint32_t& target);
void ReadMember(const Json::Value& object, std::string_view name, int64_t& target);
void ReadMember(const Json::Value& object, std::string_view name, uint64_t& target);
void ReadMember(const Json::Value& object, std::string_view name, double& target);
void ReadMember(const Json::Value& object, std::string_view name, float& target);
void ReadMember(const Json::Value& object, std::string_view name, bool& target);
void ReadMember(const Json::Value& object, std::string_view name, std::string& target);
void ReadMember(const Json::Value& object, std::string_view name, std::wstring& target);
void ReadMember(const Json::Value& object, std::string_view name, QVTimeTD& target);
void ReadMember(const Json::Value& object, std::string_view name, QVStockKey& target);

template <class Record>
concept DescribedRecord = requires {
  RecordFields(Tag<Record>{});
};

template <DescribedRecord Record>
void ReadFields(const Json::Value& object, Record& record);

// Fills `items` by position from `array` (FillByPosition), each element read by its record's table.
template <DescribedRecord Item>
void FillRecordsByPosition(const Json::Value& array, std::vector<Item>& items,
                           ElementRule rule = ElementRule::kObjectsOnly) {
  FillByPosition(
      array, items, [](const Json::Value& element, Item& item) { ReadFields(element, item); }, rule);
}

// Appends to `items` one record per element of `array` (AppendItems), read by its record's table.
template <DescribedRecord Item>
void AppendRecords(const Json::Value& array, std::vector<Item>& items, ElementRule rule = ElementRule::kObjectsOnly) {
  AppendItems(
      array, items, [](const Json::Value& element, Item& item) { ReadFields(element, item); }, rule);
}

// A list of described records: an array with at least one element sizes the list, each object element fills the
// record at its position, other elements leave it default. Anything else leaves the list as it was.
template <DescribedRecord Item>
void ReadMember(const Json::Value& object, std::string_view name, std::vector<Item>& target) {
  FillRecordsByPosition(Member(object, name), target);
}

namespace detail {

template <auto Pointer>
void ReadConventional(const Json::Value& object, const FieldRow<RecordOf<Pointer>>& row, RecordOf<Pointer>& record) {
  ReadMember(object, row.member, record.*Pointer);
}

template <auto Pointer>
Json::Value PrintMember(const RecordOf<Pointer>& record) {
  return ToJson(record.*Pointer);
}

template <auto Pointer>
bool FillMember(const Json::Value& value, RecordOf<Pointer>& record) {
  return FromJson(value, record.*Pointer);
}

}  // namespace detail

// Builds one row: Field<&Record::member>("name"), then .From, .Read or .ByHand.
template <auto Pointer>
class Field {
 public:
  using Record = RecordOf<Pointer>;
  using Type = FieldTypeOf<Pointer>;

  constexpr explicit Field(std::string_view name)
      : row_{name, name, nullptr, &detail::PrintMember<Pointer>, &detail::FillMember<Pointer>} {
    if constexpr (requires(Type & target) { ReadMember(Json::Value(), name, target); }) {
      row_.read = &detail::ReadConventional<Pointer>;
    }
  }

  // Read from the answer's member `member` instead of the field's name.
  constexpr Field From(std::string_view member) const {
    Field copy = *this;
    copy.row_.member = member;
    return copy;
  }
  // Read by a rule: a type with `template <auto Pointer> static void Read(object, row, record)`.
  template <class Rule>
  constexpr Field Read(Rule) const {
    Field copy = *this;
    copy.row_.read = &Rule::template Read<Pointer>;
    return copy;
  }
  // Read by a function of the manager's own.
  constexpr Field Read(FieldReader<Record> reader) const {
    Field copy = *this;
    copy.row_.read = reader;
    return copy;
  }
  // Printed and filled by name, but read by the parser's own code.
  constexpr Field ByHand() const {
    Field copy = *this;
    copy.row_.read = nullptr;
    return copy;
  }

  constexpr operator FieldRow<Record>() const { return row_; }

 private:
  FieldRow<Record> row_;
};

// Rules for Field::Read.

// The conventional reader with another default for a missing, null or wrongly typed member.
template <auto Value>
struct Default {
  template <auto Pointer>
  static void Read(const Json::Value& object, const FieldRow<RecordOf<Pointer>>& row, RecordOf<Pointer>& record) {
    record.*Pointer = ReadOr(object, row.member, static_cast<FieldTypeOf<Pointer>>(Value));
  }
};

// A bool that is true when the member, read as a signed 32-bit integer (default 0), equals Value.
template <int32_t Value>
struct Equals {
  template <auto Pointer>
  static void Read(const Json::Value& object, const FieldRow<RecordOf<Pointer>>& row, RecordOf<Pointer>& record) {
    record.*Pointer = ReadInt(object, row.member) == Value;
  }
};

// A bool that is true when the member, read as a signed 32-bit integer (default 0), is not 0.
struct IntNotZero {
  template <auto Pointer>
  static void Read(const Json::Value& object, const FieldRow<RecordOf<Pointer>>& row, RecordOf<Pointer>& record) {
    record.*Pointer = ReadInt(object, row.member) != 0;
  }
};

// A bool that is true when the member, read as an unsigned 32-bit integer (default 0), is not 0: a negative
// number reads as 0 and leaves it false.
struct UIntNotZero {
  template <auto Pointer>
  static void Read(const Json::Value& object, const FieldRow<RecordOf<Pointer>>& row, RecordOf<Pointer>& record) {
    record.*Pointer = ReadUInt(object, row.member) != 0;
  }
};

// A time in seconds since the epoch, stored unchanged (0 when missing).
struct Seconds {
  template <auto Pointer>
  static void Read(const Json::Value& object, const FieldRow<RecordOf<Pointer>>& row, RecordOf<Pointer>& record) {
    ReadSecondsTime(object, row.member, record.*Pointer);
  }
};

// A time in milliseconds read and divided unsigned.
struct UnsignedMilliseconds {
  template <auto Pointer>
  static void Read(const Json::Value& object, const FieldRow<RecordOf<Pointer>>& row, RecordOf<Pointer>& record) {
    ReadUnsignedMillisecondsTime(object, row.member, record.*Pointer);
  }
};

// A time sent as text in Format (kDateFormat, kDateTimeFormat); Type says what a text that does not fit does.
template <const char* Format, TIMETD_TYPE Type>
struct TextTime {
  template <auto Pointer>
  static void Read(const Json::Value& object, const FieldRow<RecordOf<Pointer>>& row, RecordOf<Pointer>& record) {
    ReadTextTime(object, row.member, Format, Type, record.*Pointer);
  }
};

// A code from a text: the code of the entry of Table (a constexpr array of CodeText) whose text equals the
// member exactly; Fallback for any other text.
template <const auto& Table, int32_t Fallback = 0>
struct CodeOfText {
  template <auto Pointer>
  static void Read(const Json::Value& object, const FieldRow<RecordOf<Pointer>>& row, RecordOf<Pointer>& record) {
    record.*Pointer = CodeForText(ReadString(object, row.member), Table).value_or(Fallback);
  }
};

// A stock key whose code is cut to 19 characters (CopyStockCode) rather than emptied when it is too long.
struct CutCode {
  template <auto Pointer>
  static void Read(const Json::Value& object, const FieldRow<RecordOf<Pointer>>& row, RecordOf<Pointer>& record) {
    QVStockKey& key = record.*Pointer;
    key.market = MarketCode(ReadString(object, "market"));
    CopyStockCode(key.code, ReadString(object, row.member).c_str());
  }
};

// A list of described records with one record appended per object element; other elements leave no trace.
struct AppendObjects {
  template <auto Pointer>
  static void Read(const Json::Value& object, const FieldRow<RecordOf<Pointer>>& row, RecordOf<Pointer>& record) {
    AppendRecords(Member(object, row.member), record.*Pointer);
  }
};

// A list of described records by position, every element untested: null fills a default record, and an
// element that is a number, a text or an array ends the parse at its first lookup.
struct EveryElement {
  template <auto Pointer>
  static void Read(const Json::Value& object, const FieldRow<RecordOf<Pointer>>& row, RecordOf<Pointer>& record) {
    FillRecordsByPosition(Member(object, row.member), record.*Pointer, ElementRule::kEveryElement);
  }
};

// A list of described records with one record appended per element, untested: null appends a default record,
// and a number, a text or an array ends the parse at its first lookup, dropping the record being built.
struct AppendEveryElement {
  template <auto Pointer>
  static void Read(const Json::Value& object, const FieldRow<RecordOf<Pointer>>& row, RecordOf<Pointer>& record) {
    AppendRecords(Member(object, row.member), record.*Pointer, ElementRule::kEveryElement);
  }
};

// Bare values by type (a new type is one overload).
inline void ReadBare(const Json::Value& element, std::string& target) { target = BareString(element); }
inline void ReadBare(const Json::Value& element, std::wstring& target) { target = BareWString(element); }
inline void ReadBare(const Json::Value& element, int32_t& target) { target = BareInt(element); }
inline void ReadBare(const Json::Value& element, QVTimeTD& target) { target = BareMillisecondsTime(element); }

// A list of bare values (texts, numbers, times in milliseconds), one per element by position; an element of
// another type gives the reader's default.
struct BareList {
  template <auto Pointer>
  static void Read(const Json::Value& object, const FieldRow<RecordOf<Pointer>>& row, RecordOf<Pointer>& record) {
    using Item = typename FieldTypeOf<Pointer>::value_type;
    FillByPosition(
        Member(object, row.member), record.*Pointer,
        [](const Json::Value& element, Item& item) { ReadBare(element, item); }, ElementRule::kEveryElement);
  }
};

// The table of a described record, computed once.
template <DescribedRecord Record>
inline constexpr auto kRecordFields = RecordFields(Tag<Record>{});

// Reads every field of `record` that has a reader from `object`, in table order.
template <DescribedRecord Record>
void ReadFields(const Json::Value& object, Record& record) {
  for (const FieldRow<Record>& row : kRecordFields<Record>) {
    if (row.read) row.read(object, row, record);
  }
}

// Every field by its name, in table order.
template <DescribedRecord Record>
Json::Value ToJson(const Record& record) {
  Json::Value object(Json::objectValue);
  for (const FieldRow<Record>& row : kRecordFields<Record>) object[std::string(row.name)] = row.print(record);
  return object;
}

// Fills the fields that `value` names; the others keep what they held. False, with the reason in `error`, for
// a value that is not an object, a name the record lacks or a value of the wrong type.
template <DescribedRecord Record>
bool FillRecord(const Json::Value& value, Record& record, std::string& error) {
  if (!value.isObject()) {
    error = "not a JSON object";
    return false;
  }
  for (const std::string& name : value.getMemberNames()) {
    const FieldRow<Record>* found = nullptr;
    for (const FieldRow<Record>& row : kRecordFields<Record>) {
      if (row.name == name) found = &row;
    }
    if (!found) {
      error = "no field \"" + name + "\"";
      return false;
    }
    if (!found->fill(value[name], record)) {
      error = "field \"" + name + "\" has the wrong type";
      return false;
    }
  }
  return true;
}

template <DescribedRecord Record>
bool FromJson(const Json::Value& value, Record& record) {
  std::string error;
  return FillRecord(value, record, error);
}

// The table of a response that holds only the answer's record.
template <class Response>
constexpr auto DataFields() {
  using R = Response;
  return std::to_array<FieldRow<R>>({Field<&R::data>("data")});
}

// The table of a response that holds only the echoed request and the answer's record, as most responses do.
template <class Response>
constexpr auto RequestAndDataFields() {
  using R = Response;
  return std::to_array<FieldRow<R>>({Field<&R::request>("request"), Field<&R::data>("data")});
}

// The same with the server's own result, "resCode" and "resMessage", between the two.
template <class Response>
constexpr auto RequestResultAndDataFields() {
  using R = Response;
  return std::to_array<FieldRow<R>>({
      Field<&R::request>("request"),
      Field<&R::resCode>("resCode"),
      Field<&R::resMessage>("resMessage"),
      Field<&R::data>("data"),
  });
}

// The records that several managers share.
constexpr auto RecordFields(Tag<QVDataComRequest>) { return std::array<FieldRow<QVDataComRequest>, 0>{}; }

constexpr auto RecordFields(Tag<QVDataComResponse>) {
  return std::to_array<FieldRow<QVDataComResponse>>({Field<&QVDataComResponse::code>("code")});
}

}  // namespace zel
