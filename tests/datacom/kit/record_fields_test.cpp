/*
 * Drives the field tables of records through their three uses: ReadFields reads a JSON answer row
 * by row, and each row chooses its source member and reader; ToJson prints every field under its
 * own name; FillRecord fills a record back from such printed JSON and refuses input that does not
 * fit. The test's own records Pair, Sample and Labels get their tables from RecordFields(Tag<T>)
 * overloads, whose rows are built with Field, From, Read and ByHand. A printed record fed to
 * FillRecord must print the same again.
 */
#include "datacom/kit/record_fields.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "datacom/include/qv_missing_double.h"
#include "tests/support/json_text.h"
#include "tests/support/response_values.h"
#include "tests/support/test_host.h"

namespace zel {

namespace {}  // namespace

// Records of the tests' own, described as a manager describes its records.
struct Pair {
  // Read from a text member into wide text; an absent name stays empty, as with {"weight": 3}.
  std::wstring name;
  int32_t weight = 0;
};

// Code table for CodeOfText: the exact text "quant_inroad" gives 3 and "value" gives 4, and any
// other text, "QUANT_INROAD" included, gives 0.
inline constexpr CodeText kKinds[] = {{3, "quant_inroad"}, {4, "value"}};

// A reader of the test's own: the text's length.
void ReadLength(const Json::Value& object, const FieldRow<struct Sample>& row, Sample& record);

// Each member is read by a different kind of row; the initial values are what ToJson prints for
// fields a test leaves alone.
struct Sample {
  QVStockKey stock;
  QVStockKey cutStock;
  QVTimeTD tradDay;
  QVTimeTD day;
  QVTimeTD stamp;
  double maxRate = kMissingDouble;
  float ratio = 0;
  int32_t number = 0;
  int32_t rank = 0;
  uint32_t count = 0;
  int64_t big = 0;
  uint64_t huge = 0;
  bool isSelect = false;
  bool typeIsOne = false;
  int32_t kind = 0;
  int32_t length = 0;
  std::string url;
  std::wstring title;
  std::vector<Pair> pairs;
  // Fed from the same "pairs" member as pairs, but only object elements are appended, so three
  // elements with a 7 in the middle give two.
  std::vector<Pair> appended;
  // EveryElement keeps a null element but throws Json::LogicError on an element such as 7.
  std::vector<Pair> untested;
  std::vector<std::wstring> names;
  std::vector<QVTimeTD> days;
  // ReadFields leaves it empty; only FillRecord makes one from an object.
  std::shared_ptr<Pair> best;
  // ByHand rows are skipped by ReadFields, yet ToJson still prints them.
  int32_t byHand = 0;
};

constexpr auto RecordFields(Tag<Pair>) {
  return std::to_array<FieldRow<Pair>>({Field<&Pair::name>("name"), Field<&Pair::weight>("weight")});
}

constexpr auto RecordFields(Tag<Sample>) {
  using R = Sample;
  // Each row names its own member; From reads another JSON member and Read swaps in another
  // reader. Two rows can share one source, as stock and cutStock share "symbol": a 20-character
  // symbol leaves stock with no code, while cutStock takes the symbol's first 19 characters.
  return std::to_array<FieldRow<R>>({
      Field<&R::stock>("stock").From("symbol"),
      Field<&R::cutStock>("cutStock").From("symbol").Read(CutCode{}),
      Field<&R::tradDay>("tradDay"),
      Field<&R::day>("day").Read(TextTime<kDateFormat, TIMETD_TYPE::kClearOnMismatch>{}),
      Field<&R::stamp>("stamp").Read(Seconds{}),
      Field<&R::maxRate>("maxRate"),
      Field<&R::ratio>("ratio"),
      Field<&R::number>("number"),
      Field<&R::rank>("rank").Read(Default<-1>{}),
      Field<&R::count>("count"),
      Field<&R::big>("big"),
      Field<&R::huge>("huge"),
      Field<&R::isSelect>("isSelect"),
      Field<&R::typeIsOne>("typeIsOne").From("type").Read(Equals<1>{}),
      Field<&R::kind>("kind").From("code").Read(CodeOfText<kKinds>{}),
      Field<&R::length>("length").From("url").Read(&ReadLength),
      Field<&R::url>("url"),
      Field<&R::title>("title"),
      Field<&R::pairs>("pairs"),
      Field<&R::appended>("appended").From("pairs").Read(AppendObjects{}),
      Field<&R::untested>("untested").Read(EveryElement{}),
      Field<&R::names>("names").Read(BareList{}),
      Field<&R::days>("days").Read(BareList{}),
      Field<&R::best>("best"),
      Field<&R::byHand>("byHand").ByHand(),
  });
}

// A fixed wide-text buffer and pairs of texts, as records shared with the host hold them.
struct Labels {
  // Four wide characters with no terminator required: printing stops at the buffer's end, while
  // filling needs room for a terminator, so it takes three characters at most.
  wchar_t code[4] = {};
  // Printed as a JSON object of texts; filling refuses a value that is no text.
  std::map<std::wstring, std::wstring> pairs;
};

constexpr auto RecordFields(Tag<Labels>) {
  return std::to_array<FieldRow<Labels>>({Field<&Labels::code>("code"), Field<&Labels::pairs>("pairs")});
}

// Reads the text of the row's source member, "url" here, and stores its length; the url in the
// first test gives 18.
void ReadLength(const Json::Value& object, const FieldRow<Sample>& row, Sample& record) {
  record.length = static_cast<int32_t>(ReadString(object, row.member).size());
}

namespace {

TEST(RecordFieldsTest, EachFieldIsReadByItsRowsReader) {
  // The read runs under a host session with a market profile, and under it "SH" is expected to
  // come out as market 1.
  ScopedHostSession session(MarketProfile());
  Sample full;
  ReadFields(ParseJson(R"({"symbol": "12345678901234567890", "market": "SH", "tradDay": -1500, "day": "2024-03-05",
                       "stamp": -1500, "maxRate": 0.25, "ratio": 1.5, "number": -3, "rank": 5,
                       "count": 4000000000, "big": -5000000000, "huge": 18000000000000000000, "isSelect": true,
                       "type": 1, "code": "quant_inroad", "url": "http://127.0.0.1/x", "title": "\u4E2D",
                       "pairs": [{"name": "a", "weight": 2}, 7, {"weight": 3}], "best": {"name": "b"},
                       "untested": [{"weight": 1}, null], "names": ["x", 5], "days": [1500, "y"],
                       "byHand": 9})"),
             full);
  EXPECT_EQ(full.stock, QVStockKey(1, "")) << "a code of 20 characters is no code";
  EXPECT_EQ(full.cutStock, QVStockKey(1, "1234567890123456789")) << "cut to 19";
  // The same -1500 gives -1 through the default time reader but stays -1500 through Seconds.
  EXPECT_EQ(full.tradDay.toTimeStamp(), -1);
  EXPECT_EQ(full.day.toDate(), 20240305u);
  EXPECT_EQ(full.stamp.toTimeStamp(), -1500);
  EXPECT_EQ(full.maxRate, 0.25);
  EXPECT_EQ(full.ratio, 1.5f);
  EXPECT_EQ(full.number, -3);
  EXPECT_EQ(full.rank, 5);
  // 4000000000 fits only an unsigned 32-bit field, and the huge value fits only the unsigned
  // 64-bit one.
  EXPECT_EQ(full.count, 4000000000u);
  EXPECT_EQ(full.big, -5000000000);
  EXPECT_EQ(full.huge, 18000000000000000000u);
  EXPECT_TRUE(full.isSelect);
  EXPECT_TRUE(full.typeIsOne);
  EXPECT_EQ(full.kind, 3);
  EXPECT_EQ(full.length, 18);
  EXPECT_EQ(full.url, "http://127.0.0.1/x");
  EXPECT_EQ(full.title, L"\u4E2D");
  ASSERT_EQ(full.pairs.size(), 3u);
  EXPECT_EQ(full.pairs[0].name, L"a");
  EXPECT_EQ(full.pairs[1].weight, 0) << "an element that is no object leaves its place default";
  EXPECT_EQ(full.pairs[2].weight, 3);
  ASSERT_EQ(full.appended.size(), 2u) << "only objects are appended";
  EXPECT_EQ(full.appended[1].weight, 3);
  ASSERT_EQ(full.untested.size(), 2u);
  EXPECT_EQ(full.untested[0].weight, 1);
  // The non-text element 5 keeps its place as an empty text, just as "y" in days keeps its place
  // as a valid zero time.
  EXPECT_EQ(full.names, (std::vector<std::wstring>{L"x", L""}));
  ASSERT_EQ(full.days.size(), 2u);
  // 1500 comes out as 1 here, just as tradDay turned -1500 into -1.
  EXPECT_EQ(full.days[0].toTimeStamp(), 1);
  EXPECT_TRUE(full.days[1].isValid());
  EXPECT_EQ(full.days[1].toTimeStamp(), 0);
  EXPECT_FALSE(full.best) << "a shared record has no reader of its own";
  EXPECT_EQ(full.byHand, 0);
}

TEST(RecordFieldsTest, AnUntestedElementThatIsNoObjectEndsTheRead) {
  Sample sample;
  // The element 7 throws, and the read stops there.
  EXPECT_THROW(ReadFields(ParseJson(R"({"untested": [{"weight": 1}, 7], "url": "after"})"), sample), Json::LogicError);
  // The place for the 7 was already added before the throw, so two elements remain.
  ASSERT_EQ(sample.untested.size(), 2u);
  EXPECT_EQ(sample.untested[0].weight, 1);
}

TEST(RecordFieldsTest, MissingMembersGiveEachRowsDefault) {
  Sample empty;
  // Members set beforehand show that a missing member resets its field to the row's default rather
  // than leaving the value alone.
  empty.maxRate = 1;
  empty.number = 9;
  empty.kind = 9;
  empty.pairs.resize(2);
  ReadFields(ParseJson(R"({"type": "1", "code": "QUANT_INROAD"})"), empty);
  EXPECT_EQ(empty.stock, QVStockKey());
  // A missing tradDay gives a valid zero time, while the day row, which clears on a mismatch,
  // gives an invalid one.
  EXPECT_TRUE(empty.tradDay.isValid());
  EXPECT_EQ(empty.tradDay.toTimeStamp(), 0);
  EXPECT_FALSE(empty.day.isValid());
  EXPECT_TRUE(IsMissing(empty.maxRate));
  EXPECT_EQ(empty.number, 0);
  // Default<-1> makes -1 the default of rank.
  EXPECT_EQ(empty.rank, -1);
  EXPECT_FALSE(empty.typeIsOne) << "a text is never read as a number";
  EXPECT_EQ(empty.kind, 0) << "texts match exactly";
  EXPECT_EQ(empty.url, "");
  EXPECT_EQ(empty.pairs.size(), 2u) << "a missing list leaves the list alone";
}

TEST(RecordFieldsTest, ARecordPrintsEveryFieldByItsName) {
  Sample sample;
  sample.stock = QVStockKey(1, "600000");
  sample.tradDay.Reset(1700000000);
  sample.ratio = 0.5f;
  sample.title = L"\u4E2D";
  sample.pairs = {{L"a", 2}};
  Json::Value printed = ToJson(sample);
  // There is one printed member for each row, the ByHand row included.
  EXPECT_EQ(printed.size(), kRecordFields<Sample>.size());
  EXPECT_EQ(printed["stock"]["market"].asUInt(), 1u);
  EXPECT_EQ(printed["stock"]["code"].asString(), "600000");
  // Times print as an object holding seconds and a valid flag.
  EXPECT_EQ(printed["tradDay"]["seconds"].asInt64(), 1700000000);
  EXPECT_TRUE(printed["tradDay"]["valid"].asBool());
  EXPECT_FALSE(printed["day"]["valid"].asBool());
  EXPECT_TRUE(printed["maxRate"].isNull()) << "NaN prints as null";
  EXPECT_EQ(printed["ratio"].asDouble(), 0.5);
  EXPECT_EQ(printed["title"].asString(), "\xE4\xB8\xAD") << "UTF-8";
  EXPECT_EQ(printed["pairs"][0]["name"].asString(), "a");
  EXPECT_EQ(printed["pairs"][0]["weight"].asInt(), 2);
  EXPECT_TRUE(printed["best"].isNull());
  EXPECT_TRUE(printed.isMember("byHand"));
}

TEST(RecordFieldsTest, ARecordFillsFromJsonByFieldName) {
  struct Case {
    const char* name;
    const char* json;
    bool filled;
  } cases[] = {
      {"nothing", "{}", true},
      {"a field the record lacks", R"({"nope": 1})", false},
      {"a number too large for its field", R"({"number": 3000000000})", false},
      {"a text for a number", R"({"count": "1"})", false},
      {"a code of 20 characters", R"({"stock": {"code": "12345678901234567890"}})", false},
      {"not an object", "[]", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sample sample;
    std::string error;
    // FillRecord returns true and leaves the error empty, or returns false and sets the error
    // text; an unknown member, an overflow, a wrong type and an over-long code all fail.
    EXPECT_EQ(FillRecord(ParseJson(c.json), sample, error), c.filled);
    EXPECT_EQ(error.empty(), c.filled);
  }

  Sample sample;
  sample.rank = 7;
  std::string error;
  // FillRecord takes a time either as a printed object or, as day shows, as a plain number of
  // seconds; null gives a missing double, and the shared best is made.
  ASSERT_TRUE(FillRecord(ParseJson(R"({"stock": {"market": 2, "code": "000001"}, "tradDay": {"seconds": 86400},
                                   "day": 172800, "title": "\u4E2D", "maxRate": null, "huge": 18000000000000000000,
                                   "pairs": [{"weight": 4}], "best": {"name": "b"}})"),
                         sample, error))
      << error;
  EXPECT_EQ(sample.stock, QVStockKey(2, "000001"));
  EXPECT_EQ(sample.tradDay.toTimeStamp(), 86400);
  EXPECT_EQ(sample.day.toTimeStamp(), 172800);
  EXPECT_EQ(sample.title, L"\u4E2D");
  EXPECT_TRUE(IsMissing(sample.maxRate));
  EXPECT_EQ(sample.huge, 18000000000000000000u);
  ASSERT_EQ(sample.pairs.size(), 1u);
  EXPECT_EQ(sample.pairs[0].weight, 4);
  ASSERT_TRUE(sample.best);
  EXPECT_EQ(sample.best->name, L"b");
  EXPECT_EQ(sample.rank, 7) << "fields left out keep their values";
}

TEST(RecordFieldsTest, PrintingAndFillingRoundTrip) {
  Sample sample;
  sample.stock = QVStockKey(2, "000001");
  sample.day.Reset(172800);
  sample.big = -5;
  sample.isSelect = true;
  sample.pairs = {{L"x", 1}, {L"y", 2}};
  sample.best = std::make_shared<Pair>(Pair{L"z", 3});
  Sample copy;
  std::string error;
  // Filling from printed output must give back a record that prints the same.
  ASSERT_TRUE(FillRecord(ToJson(sample), copy, error)) << error;
  EXPECT_EQ(ToJson(copy), ToJson(sample));
}

TEST(RecordFieldsTest, FixedTextsAndTextMapsPrintAndFill) {
  Labels labels;
  // Fills all four places and leaves no terminator.
  std::wmemcpy(labels.code, L"\u5176\u5B83a", 4);
  labels.pairs = {{L"\u952E", L"\u503C"}, {L"k", L""}};
  Json::Value printed = ToJson(labels);
  EXPECT_EQ(printed["code"],
            "\xE5\x85\xB6\xE5\xAE\x83"
            "a");
  // The map prints as one JSON object of texts.
  EXPECT_EQ(printed["pairs"], ParseJson(R"({"k": "", "\u952E": "\u503C"})"));
  // A buffer filled to its end without a terminator prints all of it and no more.
  std::wmemcpy(labels.code, L"abcd", 4);
  EXPECT_EQ(ToJson(labels)["code"], "abcd");

  Labels filled;
  std::string error;
  ASSERT_TRUE(FillRecord(ParseJson(R"({"code": "xyz", "pairs": {"a": "b"}})"), filled, error)) << error;
  // Three characters plus the terminator fit in the four places.
  EXPECT_EQ(std::wstring(filled.code), L"xyz");
  EXPECT_EQ(filled.pairs, (std::map<std::wstring, std::wstring>{{L"a", L"b"}}));
  // A text without room for its terminator, or a pair whose value is no text, is refused and changes nothing.
  EXPECT_FALSE(FillRecord(ParseJson(R"({"code": "wxyz"})"), filled, error));
  EXPECT_FALSE(FillRecord(ParseJson(R"({"pairs": {"a": 1}})"), filled, error));
  EXPECT_EQ(std::wstring(filled.code), L"xyz");
  EXPECT_EQ(filled.pairs.size(), 1u);
}

}  // namespace
}  // namespace zel
