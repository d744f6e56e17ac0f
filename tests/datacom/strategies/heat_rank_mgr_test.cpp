// The heat-rank request dispatched by the stand-in host, sent over HTTP to a real server on 127.0.0.1 and
// answered to the window through the notification queue and the environment's packages.
#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "datacom/include/qv_heat_rank_records.h"
#include "datacom/include/qv_request_types.h"
#include "datacom/records/request_catalogue.h"
#include "datacom/strategies/qv_heat_rank_fields.h"
#include "tests/support/catalogue_request.h"
#include "tests/support/feature_server.h"

namespace zel {
namespace {

// The rank a decoded response holds when the answer gives no integer rank; the table below expects
// it for every malformed but parsed body.
constexpr int32_t kNoRank = std::numeric_limits<int32_t>::min();

class HeatRankMgrTest : public FeatureServerTest {
 protected:
  // Registers only the heatrank module's hotDetail interface on the local server, so every Ask
  // below lands on that single route.
  HeatRankMgrTest() : FeatureServerTest({{"heatrank", {"hotDetail"}}}) {}

  // Sends kHeatRankHotDetail with the given parameter block, lets the server answer `body` on
  // heatrank/hotDetail and returns what the host decoded for the window.
  QVHeatRankHotDetailResponse Ask(const void* parameters, const std::string& body) {
    return FeatureServerTest::Ask<QVHeatRankHotDetailResponse>(kHeatRankHotDetail, parameters, "heatrank", "hotDetail",
                                                               body);
  }
};

// Market numbers map to names (1 to SH, 2 to SZ, an unknown 9 to an empty name), and both keys are
// sent even when empty or when there is no block at all.
TEST_F(HeatRankMgrTest, SendsTheMarketNameAndSymbolAlsoForAnEmptyCode) {
  const QVHeatRankHotDetailRequest shanghai{QVStockKey(1, "600519")};
  const QVHeatRankHotDetailRequest empty_code{QVStockKey(2, "")};
  const QVHeatRankHotDetailRequest unknown_market{QVStockKey(9, "000001")};
  struct Case {
    const char* name;
    const void* parameters;
    Params sent;
  } cases[] = {
      {"a stock", &shanghai, {{"market", "SH"}, {"symbol", "600519"}}},
      {"an empty code", &empty_code, {{"market", "SZ"}, {"symbol", ""}}},
      {"a market the host does not know", &unknown_market, {{"market", ""}, {"symbol", "000001"}}},
      {"no parameter block", nullptr, {{"market", ""}, {"symbol", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops requests recorded by earlier cases, so the single request counted below belongs to
    // this case.
    server().ClearReceived();
    Ask(c.parameters, R"({"data": {"rank": 3}})");
    std::vector<ReceivedRequest> received = server().Received("heatrank", "hotDetail");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "GET");
    EXPECT_EQ(received[0].query, c.sent);
    // Sent() records the host-side call; every case expects options 4 and 0, the flag set and no
    // body.
    EXPECT_EQ(Sent().back().firstOption, 4);
    EXPECT_EQ(Sent().back().secondOption, 0);
    EXPECT_TRUE(Sent().back().optionFlag);
    EXPECT_TRUE(Sent().back().body.empty());
  }
}

// A numeric rank is kept, 0 included; a parsed object without an integer rank still yields data,
// holding kNoRank; a root that is no object, text that is no JSON, or an empty body yields no data
// at all.
TEST_F(HeatRankMgrTest, TheRankIsTheSmallestIntegerUnlessTheAnswerNamesOne) {
  const QVHeatRankHotDetailRequest stock{QVStockKey(1, "600519")};
  struct Case {
    const char* name;
    const char* body;
    bool hasData;
    int32_t rank;
  } cases[] = {
      {"a rank", R"({"data": {"rank": 12}})", true, 12},
      {"rank 0 is a place", R"({"data": {"rank": 0}})", true, 0},
      {"an empty data object", R"({"data": {}})", true, kNoRank},
      {"data as an array", R"({"data": []})", true, kNoRank},
      {"no data", R"({"code": 0})", true, kNoRank},
      {"a null rank", R"({"data": {"rank": null}})", true, kNoRank},
      {"a rank as text", R"({"data": {"rank": "12"}})", true, kNoRank},
      {"a root that is an array", R"([{"rank": 12}])", false, 0},
      {"a body that is not JSON", "rank 12", false, 0},
      {"an empty body", "", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QVHeatRankHotDetailResponse response = Ask(&stock, c.body);
    // Asserted first so the rank is read only when data exists.
    ASSERT_EQ(response.data != nullptr, c.hasData);
    if (c.hasData) {
      EXPECT_EQ(response.data->rank, c.rank);
    }
  }
}

TEST_F(HeatRankMgrTest, TheRecordsPrintAndFillThroughTheCatalogue) {
  // Builds a request block from field names; the stock key is a nested object of market number and
  // code.
  std::shared_ptr<void> block = RequestFromJson(kHeatRankHotDetail, R"({"stock": {"market": 1, "code": "600519"}})");
  ASSERT_TRUE(block);
  EXPECT_EQ(static_cast<QVHeatRankHotDetailRequest*>(block.get())->stock, QVStockKey(1, "600519"));

  QVHeatRankHotDetailResponse response = Ask(block.get(), R"({"data": {"rank": 7}})");
  // ToJson prints the decoded response by field name, so the rank read back must equal the one the
  // server sent.
  EXPECT_EQ(ToJson(response)["data"]["rank"].asInt(), 7);
}

}  // namespace
}  // namespace zel
