// The theme-tracking and quad-pool requests dispatched by the stand-in host in both editions of the client, sent
// over HTTP to a real server on 127.0.0.1 and answered to the window through the notification queue and the
// environment's packages.
#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "datacom/include/qv_request_types.h"
#include "datacom/include/qv_theme_track_records.h"
#include "datacom/records/request_catalogue.h"
#include "datacom/strategies/qv_theme_track_fields.h"
#include "tests/support/catalogue_request.h"
#include "tests/support/module_server_test.h"
#include "tests/support/response_values.h"

namespace zel {
namespace {

const QVTimeTD kDay(1700000000);

// A form as the transport writes plain texts.
std::string FormText(const Params& params) {
  // Joins each key=value pair with & in the order Params yields them, without escaping, so it
  // matches a form body only while the test values hold nothing that form encoding would change;
  // an empty Params gives an empty text.
  std::string text;
  for (const auto& [key, value] : params) text += (text.empty() ? "" : "&") + key + "=" + value;
  return text;
}
// The text form of kDay's seconds as it appears in expected bodies and parameters; it has to stay
// equal to the number given to kDay.
constexpr char kDaySeconds[] = "1700000000";

class ThemeTrackMgrTest : public ModuleServerTest {
 protected:
  // Registers the four interfaces the server answers under the themetrack module; each name is the
  // interface argument later passed to Send and Ask.
  ThemeTrackMgrTest() : ModuleServerTest("themetrack", {"list", "detail", "quadPool", "constituent"}) {}

  // Switches the client's edition for the requests that follow.
  void SetEdition(bool tzqv) {
    // Starts from the market profile each time and changes only the edition flag, so the flag is
    // the one difference from that profile.
    HostProfile profile = MarketProfile();
    profile.tzqv = tzqv;
    UseProfile(profile);
  }

  // Asks `type` with `parameters` and returns what the server received last.
  ReceivedRequest Send(int32_t type, const void* parameters, const std::string& interface) {
    // The response type picks how the answer is decoded; any type other than the first three is
    // asked as a constituent request.
    switch (type) {
      case kThemeTrackList:
        Ask<QVThemeTrackListResponse>(type, parameters, interface);
        break;
      case kThemeTrackDetail:
        Ask<QVThemeTrackDetailResponse>(type, parameters, interface);
        break;
      case kThemeTrackQuadPool:
        Ask<QVQuadPoolPoolResponse>(type, parameters, interface);
        break;
      default:
        Ask<QVThemeTrackConstituentResponse>(type, parameters, interface);
        break;
    }
    // Reads back the request as the server recorded it for this interface, which is the one just
    // sent.
    return LastReceived(interface);
  }
};

// Each row fixes an edition and a request, given with parameters, without a day, or as null for
// defaults, and states what the transport must receive. The rows show list as a JSON POST with the
// day as a quoted string in one edition and a bare GET that drops the day in the other; detail as
// market, symbol and limit, plus tradingDay only in the POST form and only for a valid day; quad
// pool as the same GET in both; constituents as a JSON POST in both, with the day a number or left
// out.
TEST_F(ThemeTrackMgrTest, TheEditionChoosesTheFormOfEachRequest) {
  const QVThemeTrackListRequest list_day{kDay};
  const QVThemeTrackDetailRequest detail_day{kDay, QVStockKey(1, "600000"), 5};
  const QVThemeTrackDetailRequest detail_no_day{{}, QVStockKey(2, "000001"), 0};
  const QVThemeTrackConstituentRequest constituent_day{QVStockKey(1, "BK0815"), kDay};
  const QVThemeTrackConstituentRequest constituent_no_day{QVStockKey(2, "000001"), {}};
  // The fixed paging sent for the quad-pool request in both editions; the request takes no
  // parameters of its own.
  const Params quad_pool = {{"pageNo", "1"}, {"pageSize", "1000"}, {"symbolType", "sh,sz,bj"}};
  struct Case {
    const char* name;
    bool tzqv;
    int32_t type;
    const void* parameters;
    const char* interface;
    const char* method;
    Params sent;
    std::string body;
  } cases[] = {
      {"list with a day, POST form",
       true,
       kThemeTrackList,
       &list_day,
       "list",
       "POST",
       {},
       std::string(R"({"tradingDay":")") + kDaySeconds + R"("})"},
      {"list by default, POST form", true, kThemeTrackList, nullptr, "list", "POST", {}, "{}"},
      {"list with a day, GET form", false, kThemeTrackList, &list_day, "list", "GET", {}, ""},
      {"detail by default, POST form",
       true,
       kThemeTrackDetail,
       nullptr,
       "detail",
       "POST",
       {{"market", ""}, {"symbol", ""}, {"limit", "10"}},
       ""},
      {"detail with a day, POST form",
       true,
       kThemeTrackDetail,
       &detail_day,
       "detail",
       "POST",
       {{"market", "SH"}, {"symbol", "600000"}, {"limit", "5"}, {"tradingDay", kDaySeconds}},
       ""},
      {"detail without a day, POST form",
       true,
       kThemeTrackDetail,
       &detail_no_day,
       "detail",
       "POST",
       {{"market", "SZ"}, {"symbol", "000001"}, {"limit", "0"}},
       ""},
      {"detail with a day, GET form",
       false,
       kThemeTrackDetail,
       &detail_day,
       "detail",
       "GET",
       {{"market", "SH"}, {"symbol", "600000"}, {"limit", "5"}},
       ""},
      {"detail by default, GET form",
       false,
       kThemeTrackDetail,
       nullptr,
       "detail",
       "GET",
       {{"market", ""}, {"symbol", ""}, {"limit", "10"}},
       ""},
      {"quad pool, one edition", true, kThemeTrackQuadPool, nullptr, "quadPool", "GET", quad_pool, ""},
      {"quad pool, the other", false, kThemeTrackQuadPool, nullptr, "quadPool", "GET", quad_pool, ""},
      {"constituents with a day",
       false,
       kThemeTrackConstituent,
       &constituent_day,
       "constituent",
       "POST",
       {},
       std::string(R"({"market":"SH","symbol":"BK0815","tradingDay":)") + kDaySeconds + "}"},
      {"constituents without a day",
       true,
       kThemeTrackConstituent,
       &constituent_no_day,
       "constituent",
       "POST",
       {},
       R"({"market":"SZ","symbol":"000001"})"},
      {"constituents by default",
       false,
       kThemeTrackConstituent,
       nullptr,
       "constituent",
       "POST",
       {},
       R"({"market":"","symbol":""})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rows of both editions are mixed, so the edition is set per row instead of once.
    SetEdition(c.tzqv);
    ReceivedRequest received = Send(c.type, c.parameters, c.interface);
    EXPECT_EQ(received.method, c.method);
    std::vector<SentRequest> sent = Sent();
    // Sent() lists what the client passed to the transport; its last entry belongs to this row.
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().params, c.sent);
    EXPECT_EQ(sent.back().body, c.body);
    EXPECT_EQ(sent.back().firstOption, 4);
    EXPECT_EQ(sent.back().secondOption, 0);
    // Three ways to check arrival: a GET must carry the pairs as its query, a POST without a JSON
    // body must carry them as form text, and a JSON POST must carry the exact body with a JSON
    // content type.
    if (c.method == std::string("GET")) {
      EXPECT_EQ(sent.back().method, HttpMethod::kGet);
      EXPECT_EQ(received.query, c.sent);
    } else if (c.body.empty()) {
      EXPECT_EQ(received.body, FormText(c.sent));
    } else {
      EXPECT_EQ(received.body, c.body);
      auto type = received.headers.find("Content-Type");
      ASSERT_NE(type, received.headers.end());
      EXPECT_EQ(type->second, "application/json");
    }
  }
}

// Codes holding a quote, a text shaped like another member, a backslash escape and control bytes
// must each come back as a single symbol member, which shows the body is built with escaping
// rather than by pasting the code into the text.
TEST_F(ThemeTrackMgrTest, NoTextOfTheRequestChangesTheShapeOfTheConstituentBody) {
  QVThemeTrackConstituentRequest asked{{}, kDay};
  asked.stock.market = 1;
  const char* const codes[] = {R"(60"0)", R"(","tradingDay":1,")", R"(\u0041)", "\x01\x1f"};
  for (const char* code : codes) {
    SCOPED_TRACE(code);
    // Clears the whole code field first so bytes from a longer earlier code cannot trail after a
    // shorter one.
    std::memset(asked.stock.code, 0, kStockCodeSize);
    CopyStockCode(asked.stock.code, code);
    ReceivedRequest received = Send(kThemeTrackConstituent, &asked, "constituent");
    Json::Value body;
    ASSERT_TRUE(Json::Reader().parse(received.body, body)) << received.body;
    ASSERT_TRUE(body.isObject());
    // getMemberNames returns names in sorted order, so this exact list also rules out any extra
    // member an unescaped code could add.
    EXPECT_EQ(body.getMemberNames(), (std::vector<std::string>{"market", "symbol", "tradingDay"}));
    EXPECT_EQ(body["market"].asString(), "SH");
    // The symbol must round-trip byte for byte, so the backslash-u text stays six characters
    // instead of becoming the character it names.
    EXPECT_EQ(body["symbol"].asString(), code);
    EXPECT_EQ(body["tradingDay"].asInt64(), 1700000000);
  }
}

// A list member spliced after a tradingDay member inside each envelope; its middle entry is a bare
// number and its last object leaves most fields out, with 2 where a flag count is expected.
constexpr char kListPayload[] = R"("list": [
    {"symbol": "600000", "market": "SH", "score": 87.5, "level": -2, "day29WindLevel": 3, "currWindLevel": 4,
     "day29CountHype": 6, "currCountHype": 1, "isNew": 1},
    12,
    {"symbol": "000001", "market": "SZ", "currCountHype": 2, "isNew": 2}])";

// What the matching envelope yields from kListPayload: all three entries become items, the bare
// number included.
void ExpectListItems(const QVThemeTrackListInfo& info) {
  ASSERT_EQ(info.items.size(), 3u);
  const QVThemeTrackListItem& first = info.items[0];
  EXPECT_EQ(first.stock, QVStockKey(1, "600000"));
  EXPECT_EQ(first.score, 87.5);
  EXPECT_EQ(first.level, -2);
  EXPECT_EQ(first.day29WindLevel, 3u);
  EXPECT_EQ(first.currWindLevel, 4u);
  EXPECT_EQ(first.day29CountHype, 6u);
  // currCountHype and isNew come from counts; 1 reads as true here, while 2 reads as false for the
  // third item.
  EXPECT_TRUE(first.currCountHype);
  EXPECT_TRUE(first.isNew);
  // A non-object entry still takes a place, with a zeroed code, market 0 and a missing score.
  EXPECT_TRUE(CodeBytesAreZero(info.items[1].stock));
  EXPECT_EQ(info.items[1].stock.market, 0);
  EXPECT_TRUE(IsMissing(info.items[1].score));
  EXPECT_FALSE(info.items[1].currCountHype);
  const QVThemeTrackListItem& third = info.items[2];
  EXPECT_EQ(third.stock, QVStockKey(2, "000001"));
  // Left-out fields give a missing score and a level of 0.
  EXPECT_TRUE(IsMissing(third.score));
  EXPECT_EQ(third.level, 0);
  EXPECT_FALSE(third.currCountHype);
  EXPECT_FALSE(third.isNew);
}

// In the POST form the answer sits under resObject and the day is read as seconds; a data envelope
// gives an empty record with an invalid day, and a non-object root gives no record.
TEST_F(ThemeTrackMgrTest, ListInThePostForm) {
  SetEdition(true);
  const QVThemeTrackListRequest asked{kDay};
  const AnswerCase<QVThemeTrackListResponse> cases[] = {
      {"the day in seconds", std::string(R"({"resObject": {"tradingDay": 1000, )") + kListPayload + "}}",
       [](const QVThemeTrackListResponse& response) {
         ASSERT_TRUE(response.data);
         // 1000 stays 1000, read as seconds.
         EXPECT_EQ(response.data->tradingDay.toTimeStamp(), 1000);
         ExpectListItems(*response.data);
       }},
      {"the other form's envelope", std::string(R"({"data": {"tradingDay": 1000, )") + kListPayload + "}}",
       [](const QVThemeTrackListResponse& response) {
         ASSERT_TRUE(response.data);
         EXPECT_FALSE(response.data->tradingDay.isValid());
         EXPECT_TRUE(response.data->items.empty());
       }},
      {"a payload that is an array", R"({"resObject": [1]})",
       [](const QVThemeTrackListResponse& response) {
         ASSERT_TRUE(response.data);
         // An array where the object belongs still gives a record, just without items.
         EXPECT_TRUE(response.data->items.empty());
       }},
      {"a root that is an array", "[]", [](const QVThemeTrackListResponse& response) { EXPECT_FALSE(response.data); }},
  };
  ExpectAnswers<QVThemeTrackListResponse>(kThemeTrackList, &asked, "list", cases);
}

// In the GET form the envelope is data and the day is read as milliseconds.
TEST_F(ThemeTrackMgrTest, ListInTheGetForm) {
  SetEdition(false);
  const QVThemeTrackListRequest asked{kDay};
  const AnswerCase<QVThemeTrackListResponse> cases[] = {
      {"the day in milliseconds", std::string(R"({"data": {"tradingDay": 1000, )") + kListPayload + "}}",
       [](const QVThemeTrackListResponse& response) {
         ASSERT_TRUE(response.data);
         // 1000 milliseconds is second 1.
         EXPECT_EQ(response.data->tradingDay.toTimeStamp(), 1);
         ExpectListItems(*response.data);
       }},
      {"no day: second 0", R"({"data": {"list": []}})",
       [](const QVThemeTrackListResponse& response) {
         ASSERT_TRUE(response.data);
         // A missing day in this form yields a valid day at second 0, not an invalid one.
         EXPECT_TRUE(response.data->tradingDay.isValid());
         EXPECT_EQ(response.data->tradingDay.toTimeStamp(), 0);
         EXPECT_TRUE(response.data->items.empty());
       }},
      {"the other form's envelope", std::string(R"({"resObject": {"tradingDay": 1000, )") + kListPayload + "}}",
       [](const QVThemeTrackListResponse& response) {
         ASSERT_TRUE(response.data);
         // resObject is not read in this form, so its list is skipped.
         EXPECT_TRUE(response.data->items.empty());
       }},
      {"a root that is a number", "1", [](const QVThemeTrackListResponse& response) { EXPECT_FALSE(response.data); }},
  };
  ExpectAnswers<QVThemeTrackListResponse>(kThemeTrackList, &asked, "list", cases);
}

// The upLimitInfo days are in milliseconds; the middle entry is a text and the last object has no
// day.
constexpr char kDetailPayload[] = R"({"day29WindLevel": 5, "currWindLevel": 2, "day29CountHype": 11,
    "currCountHype": 1, "upLimitInfo": [{"tradingDay": 1700000000000, "countUpLimit": 3}, "x", {"countUpLimit": 1}]})";

void ExpectDetail(const QVThemeTrackDetailResponse& response) {
  ASSERT_TRUE(response.data);
  const QVThemeTrackDetailInfo& info = *response.data;
  EXPECT_EQ(info.day29WindLevel, 5u);
  EXPECT_EQ(info.currWindLevel, 2u);
  EXPECT_EQ(info.day29CountHype, 11u);
  EXPECT_TRUE(info.currCountHype);
  ASSERT_EQ(info.upLimitInfo.size(), 3u);
  // 1700000000000 milliseconds becomes 1700000000 seconds, in both editions, since ExpectDetail
  // serves both forms.
  EXPECT_EQ(info.upLimitInfo[0].tradingDay.toTimeStamp(), 1700000000);
  EXPECT_EQ(info.upLimitInfo[0].countUpLimit, 3u);
  // The text entry still takes a place, with an invalid day and a count of 0.
  EXPECT_FALSE(info.upLimitInfo[1].tradingDay.isValid());
  EXPECT_EQ(info.upLimitInfo[1].countUpLimit, 0u);
  // An object without a day gives timestamp 0.
  EXPECT_EQ(info.upLimitInfo[2].tradingDay.toTimeStamp(), 0);
  EXPECT_EQ(info.upLimitInfo[2].countUpLimit, 1u);
}

// Runs the same answers under each edition, swapping which envelope is the right one: resObject
// for the tzqv edition, data for the other.
TEST_F(ThemeTrackMgrTest, DetailInBothForms) {
  const QVThemeTrackDetailRequest asked{kDay, QVStockKey(1, "600000"), 3};
  struct Form {
    bool tzqv;
    const char* envelope;
    const char* other;
  } forms[] = {{true, "resObject", "data"}, {false, "data", "resObject"}};
  for (const Form& form : forms) {
    SCOPED_TRACE(form.envelope);
    // Set before the cases are asked so every answer in this round is read in the edition named by
    // the trace.
    SetEdition(form.tzqv);
    const AnswerCase<QVThemeTrackDetailResponse> cases[] = {
        {"the form's envelope", std::string("{\"") + form.envelope + "\": " + kDetailPayload + "}", &ExpectDetail},
        {"the other envelope", std::string("{\"") + form.other + "\": " + kDetailPayload + "}",
         [](const QVThemeTrackDetailResponse& response) {
           ASSERT_TRUE(response.data);
           EXPECT_EQ(response.data->day29WindLevel, 0u);
           EXPECT_FALSE(response.data->currCountHype);
           EXPECT_TRUE(response.data->upLimitInfo.empty());
         }},
        {"hype count 2", std::string("{\"") + form.envelope + "\": {\"currCountHype\": 2}}",
         [](const QVThemeTrackDetailResponse& response) {
           ASSERT_TRUE(response.data);
           // A count of 2 does not set the flag in either edition.
           EXPECT_FALSE(response.data->currCountHype);
         }},
        {"a root that is an array", "[{}]",
         [](const QVThemeTrackDetailResponse& response) { EXPECT_FALSE(response.data); }},
    };
    // The extra check reads the request the response carries, which must hold the stock and limit
    // that were asked.
    ExpectAnswers<QVThemeTrackDetailResponse>(kThemeTrackDetail, &asked, "detail", cases,
                                              [](const QVThemeTrackDetailResponse& response) {
                                                ASSERT_TRUE(response.request);
                                                EXPECT_EQ(response.request->stock, QVStockKey(1, "600000"));
                                                EXPECT_EQ(response.request->limit, 3u);
                                              });
  }
}

// No edition is set; the first test shows the quad-pool request has the same shape in both.
TEST_F(ThemeTrackMgrTest, QuadPool) {
  const AnswerCase<QVQuadPoolPoolResponse> cases[] = {
      {"three objects and a text",
       R"({"data": {"poolList": [{"symbol": "600000", "market": "SH"}, {"symbol": "000001", "market": "SZ"},
                                 {"symbol": "12345678901234567890", "market": "SZ"}, "600001"]}})",
       [](const QVQuadPoolPoolResponse& response) {
         // Every entry takes a place, the text one included.
         ASSERT_EQ(response.pool.size(), 4u);
         EXPECT_EQ(response.pool[0], QVStockKey(1, "600000"));
         EXPECT_EQ(response.pool[1], QVStockKey(2, "000001"));
         // A 20-digit symbol does not fit the code field, so the code stays all zero while the
         // market is still read.
         EXPECT_TRUE(CodeBytesAreZero(response.pool[2]));
         EXPECT_EQ(response.pool[2].market, 2);
         // A bare text is not read as a code: it gives a zero code and market 0.
         EXPECT_TRUE(CodeBytesAreZero(response.pool[3]));
         EXPECT_EQ(response.pool[3].market, 0);
       }},
      {"an empty list", R"({"data": {"poolList": []}})",
       [](const QVQuadPoolPoolResponse& response) { EXPECT_TRUE(response.pool.empty()); }},
      {"data that is a list", R"({"data": [{"symbol": "600000", "market": "SH"}]})",
       [](const QVQuadPoolPoolResponse& response) { EXPECT_TRUE(response.pool.empty()); }},
      {"a root that is an array", R"([{"data": {"poolList": [{}]}}])",
       [](const QVQuadPoolPoolResponse& response) { EXPECT_TRUE(response.pool.empty()); }},
  };
  // A null parameter block is passed since this request takes none.
  ExpectAnswers<QVQuadPoolPoolResponse>(kThemeTrackQuadPool, nullptr, "quadPool", cases);
}

// The answer is a resObject array of items; a non-array payload gives an empty record and a
// non-object root gives none.
TEST_F(ThemeTrackMgrTest, Constituents) {
  const QVThemeTrackConstituentRequest asked{QVStockKey(1, "BK0815"), kDay};
  const AnswerCase<QVThemeTrackConstituentResponse> cases[] = {
      {"items; a number leaves a default item; a long code is empty; a bad date none",
       R"({"resObject": [
             {"stockCode": "600000", "market": "SH", "stockName": "浦发银行", "tradeDate": "2024-03-15",
              "doublePurple": -1, "continueLimitUpBoardNum": 4, "leaderStockTagStatus": 2},
             7,
             {"stockCode": "12345678901234567890", "market": "SZ", "tradeDate": "15/03/2024"}]})",
       [](const QVThemeTrackConstituentResponse& response) {
         ASSERT_TRUE(response.data);
         const auto& items = response.data->items;
         ASSERT_EQ(items.size(), 3u);
         EXPECT_EQ(items[0].stock, QVStockKey(1, "600000"));
         // The name is stored as a wide string holding the same characters as the UTF-8 text.
         EXPECT_EQ(items[0].stockName, L"浦发银行");
         // The dashed date 2024-03-15 comes out of toDate as 20240315.
         EXPECT_EQ(items[0].tradeDate.toDate(), 20240315u);
         EXPECT_EQ(items[0].doublePurple, -1);
         EXPECT_EQ(items[0].continueLimitUpBoardNum, 4u);
         EXPECT_EQ(items[0].leaderStockTagStatus, 2);
         // The number entry gives a default item: zero code, empty name, invalid date and
         // doublePurple 0.
         EXPECT_TRUE(CodeBytesAreZero(items[1].stock));
         EXPECT_TRUE(items[1].stockName.empty());
         EXPECT_FALSE(items[1].tradeDate.isValid());
         EXPECT_EQ(items[1].doublePurple, 0);
         // The overlong code is left empty yet the market is kept, and the day-first date
         // 15/03/2024 does not parse, so the date is invalid.
         EXPECT_TRUE(CodeBytesAreZero(items[2].stock));
         EXPECT_EQ(items[2].stock.market, 2);
         EXPECT_FALSE(items[2].tradeDate.isValid());
       }},
      {"a payload that is an object", R"({"resObject": {"stockCode": "600000"}})",
       [](const QVThemeTrackConstituentResponse& response) {
         ASSERT_TRUE(response.data);
         EXPECT_TRUE(response.data->items.empty());
       }},
      {"an empty payload", R"({"resObject": []})",
       [](const QVThemeTrackConstituentResponse& response) {
         ASSERT_TRUE(response.data);
         EXPECT_TRUE(response.data->items.empty());
       }},
      {"a root that is an array", "[]",
       [](const QVThemeTrackConstituentResponse& response) { EXPECT_FALSE(response.data); }},
  };
  ExpectAnswers<QVThemeTrackConstituentResponse>(kThemeTrackConstituent, &asked, "constituent", cases,
                                                 [](const QVThemeTrackConstituentResponse& response) {
                                                   ASSERT_TRUE(response.request);
                                                   EXPECT_EQ(response.request->stock, QVStockKey(1, "BK0815"));
                                                 });
}

// Builds each request from JSON keyed by field name and checks the transport sees what filled
// structs produce, then prints two answers back to JSON by field name.
TEST_F(ThemeTrackMgrTest, RequestsFillFromJsonAndResponsesPrintByFieldName) {
  SetEdition(true);
  // The list day is given as a bare number and the constituent day as an object with seconds; both
  // produce the same bodies as a struct holding kDay, quoted for list and numeric for
  // constituents.
  struct Case {
    int32_t type;
    const char* fields;
    const char* interface;
    Params sent;
    std::string body;
  } cases[] = {
      {kThemeTrackList, R"({"tradingDay": 1700000000})", "list", {}, R"({"tradingDay":"1700000000"})"},
      {kThemeTrackDetail,
       R"({"stock": {"market": 2, "code": "000001"}, "limit": 20})",
       "detail",
       {{"market", "SZ"}, {"symbol", "000001"}, {"limit", "20"}},
       ""},
      {kThemeTrackQuadPool, "{}", "quadPool", {{"pageNo", "1"}, {"pageSize", "1000"}, {"symbolType", "sh,sz,bj"}}, ""},
      {kThemeTrackConstituent,
       R"({"stock": {"market": 1, "code": "BK0815"}, "tradingDay": {"seconds": 1700000000}})",
       "constituent",
       {},
       R"({"market":"SH","symbol":"BK0815","tradingDay":1700000000})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // The shared pointer owns the block built from the JSON and keeps it alive while Send reads it
    // through the raw pointer; a null block fails the row.
    std::shared_ptr<void> block = RequestFromJson(c.type, c.fields);
    ASSERT_TRUE(block);
    Send(c.type, block.get(), c.interface);
    std::vector<SentRequest> sent = Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().params, c.sent);
    EXPECT_EQ(sent.back().body, c.body);
  }

  // The number entry in poolList is printed too, with an empty code.
  auto pool = Ask<QVQuadPoolPoolResponse>(kThemeTrackQuadPool, nullptr, "quadPool",
                                          R"({"data": {"poolList": [{"symbol": "600000", "market": "SH"}, 1]}})");
  Json::Value printed = ToJson(pool);
  ASSERT_EQ(printed["pool"].size(), 2u);
  // The market prints as its number, 1, not as the text SH.
  EXPECT_EQ(printed["pool"][0]["market"].asUInt(), 1u);
  EXPECT_EQ(printed["pool"][0]["code"].asString(), "600000");
  EXPECT_EQ(printed["pool"][1]["code"].asString(), "");

  // No day is set, so the printed request must show the day as not valid.
  const QVThemeTrackConstituentRequest asked{QVStockKey(1, "BK0815"), {}};
  auto constituents = Ask<QVThemeTrackConstituentResponse>(
      kThemeTrackConstituent, &asked, "constituent",
      R"({"resObject": [{"stockCode": "600000", "market": "SH", "stockName": "浦发银行", "tradeDate": "2024-03-15"}]})");
  printed = ToJson(constituents);
  EXPECT_EQ(printed["request"]["stock"]["code"].asString(), "BK0815");
  EXPECT_FALSE(printed["request"]["tradingDay"]["valid"].asBool());
  ASSERT_EQ(printed["data"]["items"].size(), 1u);
  // The wide name prints back as the same UTF-8 text.
  EXPECT_EQ(printed["data"]["items"][0]["stockName"].asString(), "浦发银行");
  EXPECT_TRUE(printed["data"]["items"][0]["tradeDate"]["valid"].asBool());
}

}  // namespace
}  // namespace zel
