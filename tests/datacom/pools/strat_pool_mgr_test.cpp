// The strategy-pool requests dispatched by the stand-in host, sent over HTTP to a real server on 127.0.0.1 and
// answered to the window through the notification queue and the environment's packages.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "datacom/include/qv_request_types.h"
#include "datacom/pools/qv_strat_pool_fields.h"
#include "datacom/pools/qv_strat_pool_mgr.h"
#include "tests/support/module_server_test.h"
#include "tests/support/response_values.h"

namespace zel {
namespace {

// Registers the stratpool module together with the two interfaces that the pool requests go to.
class StratPoolMgrTest : public ModuleServerTest {
 protected:
  StratPoolMgrTest() : ModuleServerTest("stratpool", {"poolQuery", "poolList"}) {}
};

// Interface names. Each serves both as the interface a request must reach and as the key for
// reading back what the server received.
constexpr char kPoolQuery[] = "poolQuery";
constexpr char kPoolList[] = "poolList";

TEST_F(StratPoolMgrTest, EachRequestTypeSendsItsParametersInOrder) {
  // A pool query carries only a course id, which is sent as course_id.
  const QVStratPoolPoolQueryRequest course{"C-301"};
  // Every list field is set. Sort field 11 goes out as netMain, sort type 1 as asc and
  // onlyOptional true as 1. The trading day is held in seconds and sent in milliseconds, so
  // 1700006400 becomes 1700006400000.
  QVStratPoolPoolListRequest net_main;
  net_main.sortField = 11;
  net_main.sortType = 1;
  // Page 0 is sent as 0 and not replaced by the default page 1.
  net_main.pageNo = 0;
  net_main.pageSize = 15;
  net_main.onlyOptional = true;
  net_main.strategyCode = "S01";
  net_main.tradingDay.Reset(int64_t{1700006400});
  // Sort field 12 goes out as ddx. Sort type 2 leaves sortType out of the form altogether, whereas
  // the default request sends desc.
  QVStratPoolPoolListRequest ddx;
  ddx.sortField = 12;
  ddx.sortType = 2;
  // Sort field 13 lies past the sort table, so sortField is left out, as it is for the default
  // request. A trading day before 1970 stays negative when scaled, so -86400 seconds gives
  // -86400000.
  QVStratPoolPoolListRequest past_the_table;
  past_the_table.sortField = 13;
  past_the_table.tradingDay.Reset(int64_t{-86400});
  // The list cases give the fields in the order they must arrive: sortField, sortType,
  // strategyCode, pageNo, pageSize, onlyOptional, then tradingDay only when one is set. An empty
  // strategyCode is still sent rather than dropped.
  const RequestCase cases[] = {
      {"pool query by default: an empty course", kStratPoolPoolQuery, nullptr, kPoolQuery, {{"course_id", ""}}},
      {"pool query", kStratPoolPoolQuery, &course, kPoolQuery, {{"course_id", "C-301"}}},
      {"pool list by default",
       kStratPoolPoolList,
       nullptr,
       kPoolList,
       {{"sortType", "desc"}, {"strategyCode", ""}, {"pageNo", "1"}, {"pageSize", "30"}, {"onlyOptional", "0"}}},
      {"sort field 11, page 0, a trading day in milliseconds",
       kStratPoolPoolList,
       &net_main,
       kPoolList,
       {{"sortField", "netMain"},
        {"sortType", "asc"},
        {"strategyCode", "S01"},
        {"pageNo", "0"},
        {"pageSize", "15"},
        {"onlyOptional", "1"},
        {"tradingDay", "1700006400000"}}},
      {"sort field 12, sort type 2",
       kStratPoolPoolList,
       &ddx,
       kPoolList,
       {{"sortField", "ddx"}, {"strategyCode", ""}, {"pageNo", "1"}, {"pageSize", "30"}, {"onlyOptional", "0"}}},
      {"sort field 13, a day before 1970",
       kStratPoolPoolList,
       &past_the_table,
       kPoolList,
       {{"sortType", "desc"},
        {"strategyCode", ""},
        {"pageNo", "1"},
        {"pageSize", "30"},
        {"onlyOptional", "0"},
        {"tradingDay", "-86400000"}}},
  };
  for (const RequestCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each type is asked with its own response type, so the answer taken from the queue matches
    // the request.
    if (c.type == kStratPoolPoolQuery) {
      Ask<QVStratPoolPoolQueryResponse>(c.type, c.parameters, c.interface);
    } else {
      Ask<QVStratPoolPoolListResponse>(c.type, c.parameters, c.interface);
    }
    // These requests go as GET with the parameters in the query. The server's view and the
    // client's record of the same request must both hold the expected pairs in order.
    EXPECT_EQ(ReceivedParams(c.interface, "GET"), c.sent);
    SentRequest sent = Sent().back();
    EXPECT_EQ(sent.method, HttpMethod::kGet);
    EXPECT_EQ(sent.params, c.sent);
    // Option words 4 and 0, the same as for the signal-pool posts.
    EXPECT_EQ(sent.firstOption, 4);
    EXPECT_EQ(sent.secondOption, 0);
  }
}

// Expected channels, held in the same blue, green, red order in which each QVStratPoolColor is
// compared.
struct Rgb {
  int blue;
  int green;
  int red;
};

// A colour text is read from its last hex pair backwards: blue, then green, then red. Reading
// stops at the first pair that is not hex, leaving that channel and any before it at 0. So #zz90ff
// keeps blue FF and green 90, #1Ezzff keeps only blue FF, and #1E90zz gives nothing. Texts shorter
// than six characters give 0 throughout. #1E90F reads its single trailing F as blue 0x0F.
TEST_F(StratPoolMgrTest, CategoryColoursAreReadPieceByPiece) {
  const char* texts[] = {"#FF8000", "#ff8000", "#1E90ff", "#1E9",  "#zz90ff",
                         "#1Ezzff", "#1E90zz", "",        "#1234", "#1E90F"};
  const Rgb expected[] = {
      {0x00, 0x80, 0xFF}, {0x00, 0x80, 0xFF}, {0xFF, 0x90, 0x1E}, {0, 0, 0}, {0xFF, 0x90, 0},
      {0xFF, 0, 0},       {0, 0, 0},          {0, 0, 0},          {0, 0, 0}, {0x0F, 0x90, 0x1E},
  };
  std::string colors = "[";
  // Builds a JSON array of the texts, with a comma before every text but the first, then appends
  // the number 7 as an element that is not text.
  for (const char* text : texts) colors += std::string(colors.size() > 1 ? ", " : "") + "\"" + text + "\"";
  colors += ", 7]";
  auto response = Ask<QVStratPoolPoolQueryResponse>(
      kStratPoolPoolQuery, nullptr, kPoolQuery,
      R"({"data": {"category": {"id": "K1", "name": "趋势", "colors": )" + colors + "}}}");
  ASSERT_TRUE(response.data);
  EXPECT_EQ(response.data->categoryId, "K1");
  EXPECT_EQ(response.data->categoryName, L"趋势");
  // There is one colour per element, the number included, so indexes line up with texts and the
  // last slot belongs to the number.
  ASSERT_EQ(response.data->colors.size(), std::size(texts) + 1);
  for (size_t i = 0; i <= std::size(texts); ++i) {
    SCOPED_TRACE(i < std::size(texts) ? texts[i] : "a number");
    // The number element must give an all-zero colour.
    Rgb want = i < std::size(texts) ? expected[i] : Rgb{0, 0, 0};
    const QVStratPoolColor& color = response.data->colors[i];
    EXPECT_EQ(color.blue, want.blue);
    EXPECT_EQ(color.green, want.green);
    EXPECT_EQ(color.red, want.red);
    EXPECT_EQ(color.reserved, 0);
  }
  // The printed record names its channels. The third text, #1E90ff, has blue 0xFF.
  EXPECT_EQ(ToJson(response)["data"]["colors"][2]["blue"].asInt(), 0xFF);
}

// A pool definition with every top-level field set and two signal types, the second holding only
// an id. The first signal type holds one full and one bare entry each of operate types and list
// types.
constexpr char kFullDefinition[] = R"({"data": {
  "cover_img": "https://img/c.png", "course_id": "C-301", "course_name": "趋势课", "pool_name": "强势池",
  "pool_desc": "描述", "pool_icon": "icon.png", "index_id": "000300", "index_name": "沪深300",
  "index_url": "https://idx", "disclaimer": "免责", "status": 2, "create_dt": "2024-01-02 03:04:05",
  "update_dt": "2024-02-03", "create_us": "alice", "update_us": "bob", "strategy_code": "S01",
  "category": {"id": "K1", "name": "趋势", "colors": ["#FF0000"]},
  "signal_types": [
    {"id": "T1", "name": "买入", "order": 2, "code": "buy", "checked": true,
     "operate_types": [{"id": "O1", "name": "加仓"}, {"id": "O2"}],
     "list_types": [{"id": "L1", "name": "涨幅", "num_type": 2, "radix": 100, "unit": "%", "color_type": 0,
                     "sort": true, "desc": "说明", "order": 1, "checked": true},
                    {"id": "L2"}]},
    {"id": "T2"}]}})";

TEST_F(StratPoolMgrTest, PoolDefinitionAnswers) {
  const AnswerCase<QVStratPoolPoolQueryResponse> cases[] = {
      {"a full definition", kFullDefinition,
       [](const QVStratPoolPoolQueryResponse& response) {
         ASSERT_TRUE(response.data);
         const QVStratPoolPoolQueryInfo& info = *response.data;
         // Display text is held as wide strings, while ids, codes, the index URL and the creation
         // and update fields stay narrow.
         EXPECT_EQ(info.cover_img, L"https://img/c.png");
         EXPECT_EQ(info.course_id, "C-301");
         EXPECT_EQ(info.course_name, L"趋势课");
         EXPECT_EQ(info.pool_name, L"强势池");
         EXPECT_EQ(info.pool_desc, L"描述");
         EXPECT_EQ(info.pool_icon, L"icon.png");
         EXPECT_EQ(info.index_id, "000300");
         EXPECT_EQ(info.index_name, L"沪深300");
         EXPECT_EQ(info.index_url, "https://idx");
         EXPECT_EQ(info.disclaimer, L"免责");
         EXPECT_EQ(info.status, 2);
         // create_dt and update_dt are kept exactly as the texts sent, with or without a time
         // part.
         EXPECT_EQ(info.create_dt, "2024-01-02 03:04:05");
         EXPECT_EQ(info.update_dt, "2024-02-03");
         EXPECT_EQ(info.create_us, "alice");
         EXPECT_EQ(info.update_us, "bob");
         EXPECT_EQ(info.strategy_code, "S01");
         // The category's colours become the definition's colours, so #FF0000 gives red 0xFF.
         ASSERT_EQ(info.colors.size(), 1u);
         EXPECT_EQ(info.colors[0].red, 0xFF);
         ASSERT_EQ(info.signal_types.size(), 2u);
         const QVStratPoolSignalType& buy = info.signal_types[0];
         EXPECT_EQ(buy.id, "T1");
         EXPECT_EQ(buy.name, L"买入");
         EXPECT_EQ(buy.order, 2);
         EXPECT_EQ(buy.code, "buy");
         EXPECT_TRUE(buy.checked);
         ASSERT_EQ(buy.operate_types.size(), 2u);
         EXPECT_EQ(buy.operate_types[0].id, "O1");
         EXPECT_EQ(buy.operate_types[0].name, L"加仓");
         EXPECT_EQ(buy.operate_types[1].id, "O2");
         EXPECT_TRUE(buy.operate_types[1].name.empty());
         ASSERT_EQ(buy.list_types.size(), 2u);
         const QVStratPoolListType& rise = buy.list_types[0];
         EXPECT_EQ(rise.id, "L1");
         EXPECT_EQ(rise.name, L"涨幅");
         EXPECT_EQ(rise.num_type, 2);
         EXPECT_EQ(rise.radix, 100);
         EXPECT_EQ(rise.unit, L"%");
         EXPECT_EQ(rise.color_type, 0);
         EXPECT_TRUE(rise.sort);
         EXPECT_EQ(rise.desc, L"说明");
         EXPECT_EQ(rise.order, 1);
         EXPECT_TRUE(rise.checked);
         const QVStratPoolListType& bare = buy.list_types[1];
         // A list type without num_type or color_type gets 5 and 1 rather than 0. Radix and sort
         // fall back to 0 and false.
         EXPECT_EQ(bare.num_type, 5) << "a missing num_type";
         EXPECT_EQ(bare.color_type, 1) << "a missing color_type";
         EXPECT_EQ(bare.radix, 0);
         EXPECT_FALSE(bare.sort);
         const QVStratPoolSignalType& second = info.signal_types[1];
         EXPECT_EQ(second.id, "T2");
         EXPECT_TRUE(second.operate_types.empty());
         EXPECT_TRUE(second.list_types.empty());
       }},
      {"a signal type that is a number ends the parse there",
       R"({"data": {"pool_name": "池", "signal_types": [{"id": "T1"}, 5, {"id": "T3"}]}})",
       [](const QVStratPoolPoolQueryResponse& response) {
         ASSERT_TRUE(response.data);
         EXPECT_EQ(response.data->pool_name, L"池");
         // The signal-type list is sized to the whole array, but filling stops at the number 5.
         // The third slot therefore stays default even though its element is a valid object.
         ASSERT_EQ(response.data->signal_types.size(), 3u);
         EXPECT_EQ(response.data->signal_types[0].id, "T1");
         EXPECT_TRUE(response.data->signal_types[2].id.empty());
       }},
      {"list types that are an object end the parse there",
       R"({"data": {"signal_types": [{"id": "T1", "list_types": {"id": "L1"}}, {"id": "T2"}]}})",
       [](const QVStratPoolPoolQueryResponse& response) {
         ASSERT_TRUE(response.data);
         ASSERT_EQ(response.data->signal_types.size(), 2u);
         // An object where list_types should be an array stops the parse inside the first signal
         // type, which leaves the second slot default.
         EXPECT_TRUE(response.data->signal_types[1].id.empty());
       }},
      {"a category that is a text ends the parse before the signal types",
       R"({"data": {"strategy_code": "S9", "category": "K", "signal_types": [{"id": "T1"}]}})",
       [](const QVStratPoolPoolQueryResponse& response) {
         ASSERT_TRUE(response.data);
         // strategy_code is read before category and is kept. signal_types, read after the failing
         // category, stays empty.
         EXPECT_EQ(response.data->strategy_code, "S9");
         EXPECT_TRUE(response.data->signal_types.empty());
       }},
      {"colours that are no array", R"({"data": {"category": {"colors": "#FF0000"}}})",
       [](const QVStratPoolPoolQueryResponse& response) {
         ASSERT_TRUE(response.data);
         // colors must be an array, so a single text yields no colours.
         EXPECT_TRUE(response.data->colors.empty());
       }},
      {"data that is an array", R"({"data": [{"pool_name": "池"}]})",
       [](const QVStratPoolPoolQueryResponse& response) {
         // data as an array still yields a definition, but every checked field keeps its default.
         ASSERT_TRUE(response.data);
         EXPECT_TRUE(response.data->pool_name.empty());
         EXPECT_EQ(response.data->status, 0);
         EXPECT_TRUE(response.data->signal_types.empty());
       }},
      {"a root that is an array", "[]",
       [](const QVStratPoolPoolQueryResponse& response) { EXPECT_FALSE(response.data); }},
  };
  // Asked with the default request and with no further check run on each response.
  ExpectAnswers<QVStratPoolPoolQueryResponse>(kStratPoolPoolQuery, nullptr, kPoolQuery, cases);
}

TEST_F(StratPoolMgrTest, PoolListAnswers) {
  // A strategy code on the request, which the last argument below checks is echoed in every
  // answer.
  QVStratPoolPoolListRequest asked;
  asked.strategyCode = "S01";
  const AnswerCase<QVStratPoolPoolListResponse> cases[] = {
      {"stocks and trading days",
       R"({"data": {"count": 2, "tradingDay": 1700006400000, "list": [
             {"symbol": "600000", "market": "SH", "highPct": 1.5, "highPx": 10.5, "lastPx": 10, "periodPct": -3,
              "pxChangeRate": 0.5, "selectedPrice": 9.5, "status": 1, "triggerTime": 1700000001500},
             "x",
             {"symbol": "000001", "market": "SZ", "status": 2}],
           "timeList": [{"feedTimeStamp": 1699920000000, "isPool": true}, 4, {"isPool": false}]}})",
       [](const QVStratPoolPoolListResponse& response) {
         ASSERT_TRUE(response.data);
         const QVStratPoolPoolList& pool = *response.data;
         EXPECT_EQ(pool.count, 2);
         // tradingDay arrives in milliseconds and is stored in seconds: 1700006400000 becomes
         // 1700006400.
         EXPECT_EQ(pool.tradingDay.toTimeStamp(), 1700006400);
         ASSERT_EQ(pool.list.size(), 3u);
         EXPECT_EQ(pool.list[0].stock, QVStockKey(1, "600000"));
         EXPECT_EQ(pool.list[0].highPct, 1.5);
         EXPECT_EQ(pool.list[0].highPx, 10.5);
         EXPECT_EQ(pool.list[0].lastPx, 10.0);
         EXPECT_EQ(pool.list[0].periodPct, -3.0);
         EXPECT_EQ(pool.list[0].pxChangeRate, 0.5);
         EXPECT_EQ(pool.list[0].selectedPrice, 9.5);
         // Status 1 sets statusIsOne, and status 2 further down leaves it false.
         EXPECT_TRUE(pool.list[0].statusIsOne);
         // Milliseconds are cut to whole seconds: 1700000001500 becomes 1700000001.
         EXPECT_EQ(pool.list[0].triggerTime.toTimeStamp(), 1700000001);
         // The text "x" keeps its slot as a default entry with an empty key, lastPx missing and no
         // trigger time.
         EXPECT_EQ(pool.list[1].stock, QVStockKey());
         EXPECT_TRUE(IsMissing(pool.list[1].lastPx));
         EXPECT_FALSE(pool.list[1].statusIsOne);
         EXPECT_FALSE(pool.list[1].triggerTime.isValid());
         EXPECT_EQ(pool.list[2].stock, QVStockKey(2, "000001"));
         EXPECT_FALSE(pool.list[2].statusIsOne) << "status 2";
         ASSERT_TRUE(pool.timeList);
         ASSERT_EQ(pool.timeList->size(), 3u);
         // feedTimeStamp is also turned from milliseconds into seconds. The element 4 gives a
         // default entry with no time and isPool false.
         EXPECT_EQ((*pool.timeList)[0].feedTimeStamp.toTimeStamp(), 1699920000);
         EXPECT_TRUE((*pool.timeList)[0].isPool);
         EXPECT_FALSE((*pool.timeList)[1].feedTimeStamp.isValid());
         EXPECT_FALSE((*pool.timeList)[1].isPool);
         EXPECT_FALSE((*pool.timeList)[2].isPool);
         // The window's record prints by field name as the host program shows it.
         Json::Value printed = ToJson(response);
         // The printed time is an object that carries its seconds.
         EXPECT_EQ(printed["data"]["timeList"][0]["feedTimeStamp"]["seconds"].asInt64(), 1699920000);
         EXPECT_TRUE(printed["data"]["timeList"][0]["isPool"].asBool());
         EXPECT_EQ(printed["data"]["list"][0]["stock"]["code"].asString(), "600000");
         EXPECT_TRUE(printed["data"]["list"][1]["lastPx"].isNull()) << "a missing price";
         EXPECT_EQ(printed["request"]["strategyCode"].asString(), "S01");
       }},
      {"an empty list of days leaves no days while the rest is read",
       R"({"data": {"count": 1, "tradingDay": 1500, "list": [{"symbol": "600000", "market": "SH"}],
                    "timeList": []}})",
       [](const QVStratPoolPoolListResponse& response) {
         ASSERT_TRUE(response.data);
         EXPECT_EQ(response.data->count, 1);
         // A tradingDay of 1500 milliseconds gives 1 second.
         EXPECT_EQ(response.data->tradingDay.toTimeStamp(), 1);
         EXPECT_EQ(response.data->list.size(), 1u);
         // An empty timeList gives no time list at all, rather than an empty one.
         EXPECT_FALSE(response.data->timeList);
       }},
      {"data that is an array", R"({"data": []})",
       [](const QVStratPoolPoolListResponse& response) {
         ASSERT_TRUE(response.data);
         // data as an array gives an empty pool with count 0 and no time list.
         EXPECT_EQ(response.data->count, 0);
         EXPECT_TRUE(response.data->list.empty());
         EXPECT_FALSE(response.data->timeList);
       }},
      {"a root that is an array", "[1]",
       [](const QVStratPoolPoolListResponse& response) { EXPECT_FALSE(response.data); }},
  };
  // Runs on every answer and requires the request to come back with its strategy code.
  ExpectAnswers<QVStratPoolPoolListResponse>(kStratPoolPoolList, &asked, kPoolList, cases,
                                             [](const QVStratPoolPoolListResponse& response) {
                                               ASSERT_TRUE(response.request);
                                               EXPECT_EQ(response.request->strategyCode, "S01");
                                             });
}

}  // namespace
}  // namespace zel
