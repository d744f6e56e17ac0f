#include "datacom/kit/answer_reading.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/test_host.h"

namespace zel {
namespace {

Json::Value Parse(const std::string& text) {
  Json::Value root;
  Json::Reader reader;
  EXPECT_TRUE(reader.parse(text, root)) << text;
  return root;
}

bool IsMissingDouble(double value) { return std::bit_cast<uint64_t>(value) == 0xFFF8000000000000; }

HostProfile MarketProfile() {
  HostProfile profile;
  profile.markets = {{1, "SH", "", {}}, {2, "SZ", "", {}}, {255, "BJ", "", {}}};
  return profile;
}

TEST(AnswerReadingTest, MissingDoubleIsTheQuietNanPattern) {
  EXPECT_TRUE(IsMissingDouble(kMissingDouble));
  EXPECT_TRUE(std::isnan(kMissingDouble));
}

TEST(AnswerReadingTest, AMissingMemberReadsAsNullAndALookupInANonObjectThrows) {
  Json::Value object = Parse(R"({"a": 1})");
  EXPECT_EQ(Member(object, "a").asInt(), 1);
  EXPECT_TRUE(Member(object, "b").isNull());
  EXPECT_FALSE(object.isMember("b"));
  EXPECT_TRUE(Member(Json::Value(), "a").isNull());
  for (const char* text : {"[1]", "5", "\"text\"", "true"}) {
    EXPECT_THROW(Member(Parse(text), "a"), Json::LogicError) << text;
    EXPECT_THROW(ReadInt(Parse(text), "a"), Json::LogicError) << text;
  }
}

TEST(AnswerReadingTest, MissingNullAndWronglyTypedMembersGiveTheConventionalDefaults) {
  Json::Value object = Parse(R"({"null": null, "text": "7", "number": 7.5, "array": [1], "object": {}})");
  for (const char* name : {"missing", "null", "text", "array", "object"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(IsMissingDouble(ReadDouble(object, name)));
    EXPECT_EQ(ReadInt(object, name), 0);
    EXPECT_EQ(ReadUInt(object, name), 0u);
    EXPECT_EQ(ReadInt64(object, name), 0);
    EXPECT_EQ(ReadUInt64(object, name), 0u);
    EXPECT_EQ(ReadFloat(object, name), 0.0f);
    EXPECT_FALSE(ReadBool(object, name));
    EXPECT_EQ(ReadInt(object, name, 1), 1);
  }
  for (const char* name : {"missing", "null", "number", "array", "object"}) {
    EXPECT_EQ(ReadString(object, name), "") << name;
    EXPECT_EQ(ReadWString(object, name), L"") << name;
  }
  EXPECT_EQ(ReadDouble(object, "number"), 7.5);
  EXPECT_EQ(ReadInt(object, "number"), 7);
  EXPECT_EQ(ReadString(object, "text"), "7");
}

TEST(AnswerReadingTest, MillisecondTimesAreCutTowardZero) {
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
      {R"({})", false, 0},
      {R"({"t": null})", false, 0},
      {R"({"t": "1500"})", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    QVTimeTD time;
    ReadMillisecondsTime(Parse(c.json), "t", time);
    EXPECT_EQ(time.isValid(), c.set);
    EXPECT_EQ(time.toTimeStamp(), c.seconds);
  }
}

TEST(AnswerReadingTest, OtherTimeFormsAndAMemberWithoutANumberKeepTheTime) {
  QVTimeTD time(42);
  ReadMillisecondsTime(Parse(R"({"t": "soon"})"), "t", time);
  EXPECT_EQ(time.toTimeStamp(), 42);

  ReadUnsignedMillisecondsTime(Parse(R"({"t": 2500})"), "t", time);
  EXPECT_EQ(time.toTimeStamp(), 2);
  ReadUnsignedMillisecondsTime(Parse(R"({"t": -1500})"), "t", time);
  EXPECT_EQ(time.toTimeStamp(), 0);

  ReadSecondsTime(Parse(R"({"t": -1500})"), "t", time);
  EXPECT_EQ(time.toTimeStamp(), -1500);
  ReadSecondsTime(Parse(R"({})"), "t", time);
  EXPECT_EQ(time.toTimeStamp(), -1500);
}

TEST(AnswerReadingTest, TextTimesFollowTheirFormatAndType) {
  QVTimeTD date;
  ReadTextTime(Parse(R"({"d": "2024-03-05"})"), "d", kDateFormat, TIMETD_TYPE::kClearOnMismatch, date);
  EXPECT_EQ(date.toDate(), 20240305u);

  QVTimeTD moment;
  ReadTextTime(Parse(R"({"d": "2024-03-05 09:30:15"})"), "d", kDateTimeFormat, TIMETD_TYPE::kKeepOnMismatch, moment);
  EXPECT_EQ(moment.toDate(kDateTimeFormat, ""), "2024-03-05 09:30:15");

  ReadTextTime(Parse(R"({"d": ""})"), "d", kDateFormat, TIMETD_TYPE::kKeepOnMismatch, date);
  EXPECT_EQ(date.toDate(), 20240305u);
  ReadTextTime(Parse(R"({})"), "d", kDateFormat, TIMETD_TYPE::kClearOnMismatch, date);
  EXPECT_FALSE(date.isValid());
}

TEST(AnswerReadingTest, StockKeysComeFromTheCodeAndMarketMembers) {
  ScopedHostSession session(MarketProfile());
  EXPECT_EQ(MarketCode("BJ"), 255);
  EXPECT_EQ(MarketCode("XX"), 0);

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
    QVStockKey key = ReadStockKey(Parse(c.json), c.code_name);
    EXPECT_EQ(key, c.key) << c.json;
    EXPECT_EQ(key.market, c.key.market) << c.json;
  }
}

TEST(AnswerReadingTest, APayloadNeedsAnObjectRoot) {
  struct Case {
    const char* json;
    Envelope envelope;
    bool object_root;
    const char* payload;
  } cases[] = {
      {R"({"data": [1, 2]})", Envelope::kData, true, "[1,2]"},
      {R"({"resObject": {"a": 1}, "data": 0})", Envelope::kResObject, true, "{\"a\":1}"},
      {R"({"Data": [], "data": 1})", Envelope::kDataUpper, true, "[]"},
      {R"({"DATA": []})", Envelope::kData, true, "null"},
      {R"({})", Envelope::kResObject, true, "null"},
      {R"([{"data": 1}])", Envelope::kData, false, ""},
      {R"(5)", Envelope::kData, false, ""},
      {R"("data")", Envelope::kResObject, false, ""},
      {R"(null)", Envelope::kDataUpper, false, ""},
  };
  Json::FastWriter writer;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    Json::Value root = Parse(c.json);
    const Json::Value* payload = Payload(root, c.envelope);
    ASSERT_EQ(payload != nullptr, c.object_root);
    if (payload) {
      EXPECT_EQ(writer.write(*payload), std::string(c.payload) + "\n");
    }
  }
}

struct StatusResponse {
  std::string resCode = "unset";
  std::wstring resMessage = L"unset";
};

TEST(AnswerReadingTest, ResObjectAnswersReadTheirStatusFirstWhateverItSays) {
  StatusResponse response;
  const Json::Value* payload =
      ResObjectPayload(Parse(R"({"resCode": "E42", "resMessage": "\u5931\u8D25", "resObject": [1]})"), response);
  ASSERT_NE(payload, nullptr);
  EXPECT_TRUE(payload->isArray());
  EXPECT_EQ(response.resCode, "E42");
  EXPECT_EQ(response.resMessage, L"\u5931\u8D25");

  StatusResponse missing;
  ASSERT_NE(ResObjectPayload(Parse(R"({"resCode": 0})"), missing), nullptr);
  EXPECT_EQ(missing.resCode, "");
  EXPECT_EQ(missing.resMessage, L"");

  for (const char* root : {"[]", "7"}) {
    StatusResponse untouched;
    EXPECT_EQ(ResObjectPayload(Parse(root), untouched), nullptr) << root;
    EXPECT_EQ(untouched.resCode, "unset") << root;
  }
}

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
  Json::Value array = Parse(R"([{"n": 1}, 5, {"n": 3}, null])");
  std::vector<Item> items;
  FillByPosition(array, items, FillNumber);
  EXPECT_EQ(Numbers(items), (std::vector<int32_t>{1, -1, 3, -1}));

  std::vector<Item> untested;
  EXPECT_THROW(FillByPosition(array, untested, FillNumber, ElementRule::kEveryElement), Json::LogicError);
  EXPECT_EQ(Numbers(untested), (std::vector<int32_t>{1, -1, -1, -1}));

  std::vector<Item> with_nulls;
  FillByPosition(Parse(R"([null, {"n": 2}])"), with_nulls, FillNumber, ElementRule::kEveryElement);
  EXPECT_EQ(Numbers(with_nulls), (std::vector<int32_t>{0, 2}));

  std::vector<Item> indexed;
  FillByPosition(Parse(R"([{}, {}, {}])"), indexed,
                 [](const Json::Value&, Item& item, size_t index) { item.index = index; });
  ASSERT_EQ(indexed.size(), 3u);
  EXPECT_EQ(indexed[2].index, 2u);

  for (const char* other : {"[]", "{}", "3", "null"}) {
    std::vector<Item> kept(1);
    FillByPosition(Parse(other), kept, FillNumber);
    EXPECT_EQ(Numbers(kept), std::vector<int32_t>{-1}) << other;
  }
}

TEST(AnswerReadingTest, AppendItemsLeavesNoTraceOfSkippedElements) {
  Json::Value array = Parse(R"([{"n": 1}, "card", {"n": 3}, null, {"n": 5}])");
  std::vector<Item> items;
  AppendItems(array, items, FillNumber);
  EXPECT_EQ(Numbers(items), (std::vector<int32_t>{1, 3, 5}));

  std::vector<Item> untested;
  EXPECT_THROW(AppendItems(array, untested, FillNumber, ElementRule::kEveryElement), Json::LogicError);
  EXPECT_EQ(Numbers(untested), std::vector<int32_t>{1});

  std::vector<Item> kept(1);
  AppendItems(Parse("[]"), kept, FillNumber);
  AppendItems(Parse(R"({"n": 1})"), kept, FillNumber);
  EXPECT_EQ(Numbers(kept), std::vector<int32_t>{-1});
}

struct Record {
  QVStockKey stock;
  QVTimeTD tradDay;
  double maxRate = kMissingDouble;
  float ratio = 0;
  int32_t number = 0;
  uint32_t count = 0;
  int64_t big = 0;
  uint64_t huge = 0;
  bool isSelect = false;
  std::string url;
  std::wstring title;
};

const MemberField<Record> kRecordFields[] = {
    {"symbol", &Record::stock}, {"tradDay", &Record::tradDay}, {"maxRate", &Record::maxRate},
    {"ratio", &Record::ratio},  {"number", &Record::number},   {"count", &Record::count},
    {"big", &Record::big},      {"huge", &Record::huge},       {"isSelect", &Record::isSelect},
    {"url", &Record::url},      {"title", &Record::title},
};

TEST(AnswerReadingTest, AFieldTableReadsEachFieldWithTheReaderOfItsType) {
  ScopedHostSession session(MarketProfile());
  Record full;
  ReadFields(Parse(R"({"symbol": "600000", "market": "SH", "tradDay": -1500, "maxRate": 0.25, "ratio": 1.5,
                       "number": -3, "count": 4000000000, "big": -5000000000, "huge": 18000000000000000000,
                       "isSelect": true, "url": "http://127.0.0.1/x", "title": "\u4E2D"})"),
             full, kRecordFields);
  EXPECT_EQ(full.stock, QVStockKey(1, "600000"));
  EXPECT_EQ(full.tradDay.toTimeStamp(), -1);
  EXPECT_EQ(full.maxRate, 0.25);
  EXPECT_EQ(full.ratio, 1.5f);
  EXPECT_EQ(full.number, -3);
  EXPECT_EQ(full.count, 4000000000u);
  EXPECT_EQ(full.big, -5000000000);
  EXPECT_EQ(full.huge, 18000000000000000000u);
  EXPECT_TRUE(full.isSelect);
  EXPECT_EQ(full.url, "http://127.0.0.1/x");
  EXPECT_EQ(full.title, L"\u4E2D");

  Record empty;
  empty.maxRate = 1;
  empty.number = 9;
  ReadFields(Parse("{}"), empty, kRecordFields);
  EXPECT_EQ(empty.stock, QVStockKey());
  EXPECT_FALSE(empty.tradDay.isValid());
  EXPECT_TRUE(IsMissingDouble(empty.maxRate));
  EXPECT_EQ(empty.number, 0);
  EXPECT_EQ(empty.url, "");
}

}  // namespace
}  // namespace zel
