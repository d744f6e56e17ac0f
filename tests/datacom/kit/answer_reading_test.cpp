/*
 * Checks the small readers that take typed values out of parsed JSON answers: members, numbers,
 * text, bools, times, stock keys, and arrays turned into vectors. The rule pinned down throughout
 * is that a member that is missing, null or of the wrong type yields a fixed default rather than
 * failing. A lookup in a value that is neither an object nor null throws Json::LogicError. Times
 * given in milliseconds are cut toward zero to whole seconds. Stock keys read market names through
 * the host session's table, which ProfileWithBeijing supplies via ScopedHostSession.
 */
#include "datacom/kit/answer_reading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/json_text.h"
#include "tests/support/response_values.h"
#include "tests/support/test_host.h"

namespace zel {
namespace {

// The market table has codes 1, 2 and 255; MarketCode looks names up here and gives 0 for any name
// not listed.
HostProfile ProfileWithBeijing() {
  HostProfile profile;
  profile.markets = {{1, "SH", "", {}}, {2, "SZ", "", {}}, {255, "BJ", "", {}}};
  return profile;
}

TEST(AnswerReadingTest, MissingDoubleIsTheQuietNanPattern) {
  // kMissingDouble is a NaN and never equals itself, so IsMissing is the way to test for it.
  EXPECT_TRUE(IsMissing(kMissingDouble));
  EXPECT_TRUE(std::isnan(kMissingDouble));
}

TEST(AnswerReadingTest, AMissingMemberReadsAsNullAndALookupInANonObjectThrows) {
  Json::Value object = ParseJson(R"({"a": 1})");
  EXPECT_EQ(Member(object, "a").asInt(), 1);
  // An absent member reads as null, and unlike non-const operator[] it is not added to the object.
  EXPECT_TRUE(Member(object, "b").isNull());
  EXPECT_FALSE(object.isMember("b"));
  // A null root behaves as an empty object rather than throwing.
  EXPECT_TRUE(Member(Json::Value(), "a").isNull());
  // An array, number, string or bool root throws, and ReadInt, which looks its member up the same
  // way, does too.
  for (const char* text : {"[1]", "5", "\"text\"", "true"}) {
    EXPECT_THROW(Member(ParseJson(text), "a"), Json::LogicError) << text;
    EXPECT_THROW(ReadInt(ParseJson(text), "a"), Json::LogicError) << text;
  }
}

TEST(AnswerReadingTest, MissingNullAndWronglyTypedMembersGiveTheConventionalDefaults) {
  Json::Value object = ParseJson(R"({"null": null, "text": "7", "number": 7.5, "array": [1], "object": {}})");
  // The string "7" is not converted. Every number reader falls back to 0, the double reader to the
  // missing NaN, and ReadBool to false. ReadInt's third argument replaces that 0.
  for (const char* name : {"missing", "null", "text", "array", "object"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(IsMissing(ReadDouble(object, name)));
    EXPECT_EQ(ReadInt(object, name), 0);
    EXPECT_EQ(ReadUInt(object, name), 0u);
    EXPECT_EQ(ReadInt64(object, name), 0);
    EXPECT_EQ(ReadUInt64(object, name), 0u);
    EXPECT_EQ(ReadFloat(object, name), 0.0f);
    EXPECT_FALSE(ReadBool(object, name));
    EXPECT_EQ(ReadInt(object, name, 1), 1);
  }
  // Text readers take only strings, so the number 7.5 reads as empty.
  for (const char* name : {"missing", "null", "number", "array", "object"}) {
    EXPECT_EQ(ReadString(object, name), "") << name;
    EXPECT_EQ(ReadWString(object, name), L"") << name;
  }
  EXPECT_EQ(ReadDouble(object, "number"), 7.5);
  // ReadInt cuts 7.5 to 7.
  EXPECT_EQ(ReadInt(object, "number"), 7);
  EXPECT_EQ(ReadString(object, "text"), "7");
}

// A time member that is missing, null or no number reads as 0: second 0, a valid time, not "no time".
TEST(AnswerReadingTest, MillisecondTimesAreCutTowardZero) {
  // Each case starts from time 42, so a reader that left the time alone would show. 1500 ms gives
  // 1 s and -1500 ms gives -1 s; -999 ms gives 0, because the cut goes toward zero rather than
  // down.
  struct Case {
    const char* json;
    bool set;
    int64_t seconds;
  } cases[] = {
      {R"({"t": 1500})", true, 1},
      {R"({"t": -1500})", true, -1},
      {R"({"t": -999})", true, 0},
      {R"({"t": 1700000000999})", true, 1700000000},
      {R"({"t": 1500.9})", true, 1},
      {R"({"t": 0})", true, 0},
      {R"({})", true, 0},
      {R"({"t": null})", true, 0},
      {R"({"t": "1500"})", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    QVTimeTD time(42);
    ReadMillisecondsTime(ParseJson(c.json), "t", time);
    EXPECT_EQ(time.isValid(), c.set);
    EXPECT_EQ(time.toTimeStamp(), c.seconds);
  }
}

TEST(AnswerReadingTest, UnsignedAndSecondTimesReadAMissingMemberAsSecondZero) {
  QVTimeTD time(42);

  // 2500 ms gives 2 s; a negative value in the unsigned reader reads as second 0.
  ReadUnsignedMillisecondsTime(ParseJson(R"({"t": 2500})"), "t", time);
  EXPECT_EQ(time.toTimeStamp(), 2);
  ReadUnsignedMillisecondsTime(ParseJson(R"({"t": -1500})"), "t", time);
  EXPECT_EQ(time.toTimeStamp(), 0);

  // ReadSecondsTime keeps the number as seconds, so -1500 stays -1500. A missing member sets
  // second 0, which is still a valid time.
  ReadSecondsTime(ParseJson(R"({"t": -1500})"), "t", time);
  EXPECT_EQ(time.toTimeStamp(), -1500);
  ReadSecondsTime(ParseJson(R"({})"), "t", time);
  EXPECT_TRUE(time.isValid());
  EXPECT_EQ(time.toTimeStamp(), 0);

  // A default time that was never set becomes valid at second 0 even when the member is a string.
  QVTimeTD unset;
  ReadUnsignedMillisecondsTime(ParseJson(R"({"t": "x"})"), "t", unset);
  EXPECT_TRUE(unset.isValid());
  EXPECT_EQ(unset.toTimeStamp(), 0);
}

TEST(AnswerReadingTest, TextTimesFollowTheirFormatAndType) {
  QVTimeTD date;
  // toDate with no format gives the date as the number yyyymmdd, here 20240305.
  ReadTextTime(ParseJson(R"({"d": "2024-03-05"})"), "d", kDateFormat, TIMETD_TYPE::kClearOnMismatch, date);
  EXPECT_EQ(date.toDate(), 20240305u);

  QVTimeTD moment;
  ReadTextTime(ParseJson(R"({"d": "2024-03-05 09:30:15"})"), "d", kDateTimeFormat, TIMETD_TYPE::kKeepOnMismatch,
               moment);
  EXPECT_EQ(moment.toDate(kDateTimeFormat, ""), "2024-03-05 09:30:15");

  // The type decides what a text that does not match does. kKeepOnMismatch leaves the earlier date
  // on an empty text, and kClearOnMismatch makes the time invalid when the member is absent.
  ReadTextTime(ParseJson(R"({"d": ""})"), "d", kDateFormat, TIMETD_TYPE::kKeepOnMismatch, date);
  EXPECT_EQ(date.toDate(), 20240305u);
  ReadTextTime(ParseJson(R"({})"), "d", kDateFormat, TIMETD_TYPE::kClearOnMismatch, date);
  EXPECT_FALSE(date.isValid());
}

TEST(AnswerReadingTest, StockKeysComeFromTheCodeAndMarketMembers) {
  ScopedHostSession session(ProfileWithBeijing());
  // BJ maps to 255 from the session's table, and the unknown XX to 0.
  EXPECT_EQ(MarketCode("BJ"), 255);
  EXPECT_EQ(MarketCode("XX"), 0);

  // code_name names the member that holds the code, while the market always comes from "market". A
  // 19-digit code is kept, but a 20-digit one leaves the code empty with the market still set. A
  // numeric code with an unknown market gives the default key.
  struct Case {
    const char* json;
    const char* code_name;
    QVStockKey key;
  } cases[] = {
      {R"({"symbol": "600000", "market": "SH"})", "symbol", QVStockKey(1, "600000")},
      {R"({"code": "000001", "market": "SZ", "symbol": "x"})", "code", QVStockKey(2, "000001")},
      {R"({"symbol": "1234567890123456789", "market": "BJ"})", "symbol", QVStockKey(255, "1234567890123456789")},
      {R"({"symbol": "12345678901234567890", "market": "SH"})", "symbol", QVStockKey(1, "")},
      {R"({"symbol": 600000, "market": "HK"})", "symbol", QVStockKey()},
      {R"({})", "symbol", QVStockKey()},
  };
  for (const Case& c : cases) {
    QVStockKey key = ReadStockKey(ParseJson(c.json), c.code_name);
    EXPECT_EQ(key, c.key) << c.json;
    // The market is compared on its own as well as through key equality.
    EXPECT_EQ(key.market, c.key.market) << c.json;
  }
}

// The sentinels -1 and 99 show which items the fill function never reached.
struct Item {
  int32_t number = -1;
  size_t index = 99;
};

void FillNumber(const Json::Value& element, Item& item) { item.number = ReadInt(element, "n"); }

std::vector<int32_t> Numbers(const std::vector<Item>& items) {
  std::vector<int32_t> numbers;
  for (const Item& item : items) numbers.push_back(item.number);
  return numbers;
}

TEST(AnswerReadingTest, FillByPositionGivesEveryElementAPlace) {
  // By default FillByPosition makes one item per element but calls the fill only for objects, so 5
  // and null keep -1.
  Json::Value array = ParseJson(R"([{"n": 1}, 5, {"n": 3}, null])");
  std::vector<Item> items;
  FillByPosition(array, items, FillNumber);
  EXPECT_EQ(Numbers(items), (std::vector<int32_t>{1, -1, 3, -1}));

  std::vector<Item> untested;
  // Under kEveryElement, FillNumber reaches 5 and ReadInt throws. By then the vector already holds
  // all four items, with only the first filled.
  EXPECT_THROW(FillByPosition(array, untested, FillNumber, ElementRule::kEveryElement), Json::LogicError);
  EXPECT_EQ(Numbers(untested), (std::vector<int32_t>{1, -1, -1, -1}));

  std::vector<Item> with_nulls;
  // Null elements are passed to the fill, and ReadInt on null gives 0.
  FillByPosition(ParseJson(R"([null, {"n": 2}])"), with_nulls, FillNumber, ElementRule::kEveryElement);
  EXPECT_EQ(Numbers(with_nulls), (std::vector<int32_t>{0, 2}));

  std::vector<Item> indexed;
  // A fill taking three arguments also gets the element's position.
  FillByPosition(ParseJson(R"([{}, {}, {}])"), indexed,
                 [](const Json::Value&, Item& item, size_t index) { item.index = index; });
  ASSERT_EQ(indexed.size(), 3u);
  EXPECT_EQ(indexed[2].index, 2u);

  // An array built by hand may skip positions: they hold null.
  Json::Value sparse(Json::arrayValue);
  // Writing at index 2 makes the array three elements long.
  sparse[2]["n"] = 7;
  std::vector<Item> gaps;
  FillByPosition(
      sparse, gaps,
      [](const Json::Value& element, Item& item, size_t index) {
        item.number = element.isNull() ? -2 : ReadInt(element, "n");
        item.index = index;
      },
      ElementRule::kEveryElement);
  EXPECT_EQ(Numbers(gaps), (std::vector<int32_t>{-2, -2, 7}));
  ASSERT_EQ(gaps.size(), 3u);
  EXPECT_EQ(gaps[1].index, 1u);

  // Empty arrays and values that are no array leave the vector as it was, with one item at -1.
  for (const char* other : {"[]", "{}", "3", "null"}) {
    std::vector<Item> kept(1);
    FillByPosition(ParseJson(other), kept, FillNumber);
    EXPECT_EQ(Numbers(kept), std::vector<int32_t>{-1}) << other;
  }
}

TEST(AnswerReadingTest, AppendItemsLeavesNoTraceOfSkippedElements) {
  // AppendItems adds an item only for an object element, so the string and null leave nothing. The
  // vector ends with capacity equal to its size.
  Json::Value array = ParseJson(R"([{"n": 1}, "card", {"n": 3}, null, {"n": 5}])");
  std::vector<Item> items;
  AppendItems(array, items, FillNumber);
  EXPECT_EQ(Numbers(items), (std::vector<int32_t>{1, 3, 5}));
  EXPECT_EQ(items.capacity(), 3u) << "a list takes no more room than its items";

  std::vector<Item> untested;
  // Under kEveryElement the string throws after the first item was appended and before any other.
  EXPECT_THROW(AppendItems(array, untested, FillNumber, ElementRule::kEveryElement), Json::LogicError);
  EXPECT_EQ(Numbers(untested), std::vector<int32_t>{1});

  std::vector<Item> kept(1);
  // An empty array or an object root appends nothing.
  AppendItems(ParseJson("[]"), kept, FillNumber);
  AppendItems(ParseJson(R"({"n": 1})"), kept, FillNumber);
  EXPECT_EQ(Numbers(kept), std::vector<int32_t>{-1});
}

TEST(AnswerReadingTest, BareValuesAreWholeArrayElements) {
  // The Bare readers take the element itself rather than a member of it, with the same defaults: a
  // number read as text is empty, a null time is second 0 and valid, and a string read as an int
  // is 0.
  Json::Value array = ParseJson(R"(["\u4E2D", 1500, -1500, null, 7])");
  EXPECT_EQ(BareWString(array[0]), L"\u4E2D");
  EXPECT_EQ(BareString(array[0]), "\u4E2D");
  EXPECT_EQ(BareWString(array[1]), L"");
  EXPECT_EQ(BareMillisecondsTime(array[1]).toTimeStamp(), 1);
  EXPECT_EQ(BareMillisecondsTime(array[2]).toTimeStamp(), -1);
  EXPECT_TRUE(BareMillisecondsTime(array[3]).isValid());
  EXPECT_EQ(BareMillisecondsTime(array[3]).toTimeStamp(), 0);
  EXPECT_EQ(BareSecondsTime(array[2]).toTimeStamp(), -1500);
  EXPECT_EQ(BareInt(array[4]), 7);
  EXPECT_EQ(BareInt(array[0]), 0);
}

}  // namespace
}  // namespace zel
