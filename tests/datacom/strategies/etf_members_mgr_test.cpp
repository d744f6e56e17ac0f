// The ETF constituent request dispatched by the stand-in host, sent over HTTP to a real server on 127.0.0.1 and
// answered to the window through the notification queue and the environment's packages.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "datacom/include/qv_etf_members_records.h"
#include "datacom/include/qv_request_types.h"
#include "tests/support/module_server_test.h"
#include "tests/support/response_values.h"

namespace zel {
namespace {

// 2023-11-14 22:13:20 UTC.
constexpr int64_t kReportSeconds = 1700000000;

// The constituent request belongs to the etfmembers module and is answered at its etfMemberList
// interface.
class EtfMembersMgrTest : public FeatureServerTest {
 protected:
  EtfMembersMgrTest() : FeatureServerTest({{"etfmembers", {"etfMemberList"}}}) {}

  // Markets whose request form differs from their name, with an override for funds of code "51".
  void SetUp() override {
    // The base set-up runs first, so the profile changes below apply on top of it.
    FeatureServerTest::SetUp();
    HostProfile profile = MarketProfile();
    // Market 1 is SH with request form sse and an override to sse-etf for codes starting with 51.
    // Market 2 is SZ with an empty request form, so its name SZ is sent instead.
    profile.markets = {{1, "SH", "sse", {{"51", "sse-etf"}}}, {2, "SZ", "", {}}};
    UseProfile(profile);
  }

  // Asks with this suite's type, module and interface, so tests pass only the parameters and the
  // answer body, which defaults to an empty object.
  QVEtfMembersEtfMemberListResponse Ask(const void* parameters, const std::string& body = "{}") {
    return FeatureServerTest::Ask<QVEtfMembersEtfMemberListResponse>(kEtfMembersEtfMemberList, parameters, "etfmembers",
                                                                     "etfMemberList", body);
  }
};

TEST_F(EtfMembersMgrTest, SendsTheRequestFormOfTheMarketAndComplianceOnlyWhenSet) {
  // The second member is the compliance value. A value of 0 is left out of the query, while 2 and
  // -1 are sent.
  const QVEtfMembersEtfMemberListRequest etf{QVStockKey(1, "510300"), 0};
  const QVEtfMembersEtfMemberListRequest other_code{QVStockKey(1, "600000"), 2};
  const QVEtfMembersEtfMemberListRequest negative{QVStockKey(2, "159915"), -1};
  struct Case {
    const char* name;
    const QVEtfMembersEtfMemberListRequest* parameters;
    Params sent;
  } cases[] = {
      {"code prefix override, compliance 0", &etf, {{"market", "sse-etf"}, {"symbol", "510300"}}},
      {"market's request form", &other_code, {{"market", "sse"}, {"symbol", "600000"}, {"compliance", "2"}}},
      {"market name, compliance -1", &negative, {{"market", "SZ"}, {"symbol", "159915"}, {"compliance", "-1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing the server's log lets each case expect exactly one received request.
    server().ClearReceived();
    Ask(c.parameters);
    std::vector<ReceivedRequest> received = server().Received("etfmembers", "etfMemberList");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "GET");
    // A GET whose query holds market and symbol, then compliance when it is not 0. 510300 starts
    // with 51, so market 1 takes its override, while 600000 gets the plain form sse.
    EXPECT_EQ(received[0].query, c.sent);
    EXPECT_EQ(Sent().back().firstOption, 4);
    EXPECT_EQ(Sent().back().secondOption, 0);
    // No raw body goes with the GET.
    EXPECT_TRUE(Sent().back().body.empty());
  }
}

// A fund key with an empty code, or no parameters at all, is declined, and the server receives
// nothing.
TEST_F(EtfMembersMgrTest, AFundWithoutCodeSendsNothing) {
  const QVEtfMembersEtfMemberListRequest empty_code{QVStockKey(1, ""), 5};
  ExpectDeclined(kEtfMembersEtfMemberList, &empty_code);
  ExpectDeclined(kEtfMembersEtfMemberList, nullptr);
  EXPECT_TRUE(server().Received("etfmembers", "etfMemberList").empty());
}

TEST_F(EtfMembersMgrTest, ItemsFollowTheAnswerAndTheReportDateIsTheFirstItems) {
  const QVEtfMembersEtfMemberListRequest etf{QVStockKey(1, "510300"), 3};
  // The data array holds one object per constituent, with report dates in milliseconds.
  QVEtfMembersEtfMemberListResponse response = Ask(&etf, R"({"data": [
      {"symbol": "600519", "market": "SH", "serialNumber": 1, "secuAbbr": "贵州茅台", "ratioInNV": 5.25,
       "lastPx": 1700.5, "reportDate": 1700000000000, "pxChangeRate": -0.75},
      {"symbol": "000001", "market": "SZ", "serialNumber": 2, "reportDate": 1600000000000},
      {"symbol": "000002", "market": "BJ"}]})");
  ASSERT_NE(response.request, nullptr);
  EXPECT_EQ(response.request->stock, QVStockKey(1, "510300"));
  EXPECT_EQ(response.request->compliance, 3);
  ASSERT_NE(response.data, nullptr);
  ASSERT_EQ(response.data->items.size(), 3u);
  const QVEtfMembersItem& first = response.data->items[0];
  EXPECT_EQ(first.stock, QVStockKey(1, "600519"));
  EXPECT_EQ(first.serialNumber, 1);
  EXPECT_EQ(first.secuAbbr, L"贵州茅台");
  EXPECT_DOUBLE_EQ(first.ratioInNV, 5.25);
  EXPECT_DOUBLE_EQ(first.lastPx, 1700.5);
  // 1700000000000 milliseconds gives kReportSeconds.
  EXPECT_EQ(first.reportDate.toTimeStamp(), kReportSeconds);
  EXPECT_DOUBLE_EQ(first.pxChangeRate, -0.75);
  const QVEtfMembersItem& second = response.data->items[1];
  EXPECT_EQ(second.stock, QVStockKey(2, "000001"));
  EXPECT_TRUE(second.secuAbbr.empty());
  EXPECT_TRUE(IsMissing(second.ratioInNV) && IsMissing(second.lastPx) && IsMissing(second.pxChangeRate));
  EXPECT_EQ(second.reportDate.toTimeStamp(), 1600000000);
  // A market the host does not know gives code 0.
  EXPECT_EQ(response.data->items[2].stock.market, 0);
  EXPECT_EQ(Code(response.data->items[2].stock), "000002");
  // The list's report date is taken from the first item, not from the second item's 1600000000.
  EXPECT_EQ(response.data->reportDate.toTimeStamp(), kReportSeconds);
}

TEST_F(EtfMembersMgrTest, AnswerShapes) {
  const QVEtfMembersEtfMemberListRequest etf{QVStockKey(1, "510300"), 0};
  const AnswerCase<QVEtfMembersEtfMemberListResponse> cases[] = {
      {"an element that is no object keeps its default item",
       R"({"data": [{"symbol": "600000", "market": "SH", "serialNumber": 1}, 5,
                    {"symbol": "600036", "market": "SH", "serialNumber": 3}]})",
       [](const QVEtfMembersEtfMemberListResponse& r) {
         ASSERT_TRUE(r.request && r.data);
         ASSERT_EQ(r.data->items.size(), 3u);
         EXPECT_EQ(r.data->items[0].serialNumber, 1);
         EXPECT_EQ(r.data->items[1].stock.market, 0);
         // A non-object element keeps a default item, whose key is market 0 with all code bytes
         // zero.
         EXPECT_TRUE(CodeBytesAreZero(r.data->items[1].stock));
         EXPECT_EQ(r.data->items[1].serialNumber, 0);
         EXPECT_TRUE(IsMissing(r.data->items[1].lastPx));
         EXPECT_FALSE(r.data->items[1].reportDate.isValid());
         EXPECT_EQ(r.data->items[2].serialNumber, 3);
       }},
      {"an item without a date has second 0, and so has the list",
       R"({"data": [{"symbol": "600000", "market": "SH"}]})",
       [](const QVEtfMembersEtfMemberListResponse& r) {
         ASSERT_TRUE(r.data);
         ASSERT_EQ(r.data->items.size(), 1u);
         EXPECT_TRUE(r.data->reportDate.isValid());
         // An item without reportDate still gives a valid time at second 0, and the list takes
         // that time from its first item.
         EXPECT_EQ(r.data->reportDate.toTimeStamp(), 0);
       }},
      {"negative milliseconds divide toward zero", R"({"data": [{"reportDate": -1500}]})",
       [](const QVEtfMembersEtfMemberListResponse& r) {
         ASSERT_TRUE(r.data);
         // -1500 milliseconds gives -1 second, not -2.
         EXPECT_EQ(r.data->reportDate.toTimeStamp(), -1);
       }},
      {"data as an object gives an empty list", R"({"data": {"symbol": "600000"}})",
       [](const QVEtfMembersEtfMemberListResponse& r) {
         ASSERT_TRUE(r.request && r.data);
         EXPECT_TRUE(r.data->items.empty());
         // With no first item, the list has no report date.
         EXPECT_FALSE(r.data->reportDate.isValid());
       }},
      {"an empty array", R"({"data": []})",
       [](const QVEtfMembersEtfMemberListResponse& r) {
         ASSERT_TRUE(r.request && r.data);
         EXPECT_TRUE(r.data->items.empty());
       }},
      {"a root that is an array keeps neither request nor list", R"([{"symbol": "600000"}])",
       [](const QVEtfMembersEtfMemberListResponse& r) {
         // An array root, like a body that is not JSON, loses the echoed request as well as the
         // list.
         EXPECT_FALSE(r.request);
         EXPECT_FALSE(r.data);
       }},
      {"a body that is not JSON", "<html>",
       [](const QVEtfMembersEtfMemberListResponse& r) {
         EXPECT_FALSE(r.request);
         EXPECT_FALSE(r.data);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each body is served for the same fund request, and its check runs on the response that
    // results.
    c.check(Ask(&etf, c.body));
  }
}

}  // namespace
}  // namespace zel
