// The quant strategy list (50033) and the named queries "QVQuantPlanRequest" and "QVQuantPlanRequestDetail": the
// local list file named by the address table, matched against the rights of the stand-in host's profile, and the
// server's list from a real server on 127.0.0.1.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/datacom/strategies/quant_plan_test_fixture.h"

namespace zel {
namespace {

// Four products: "quant.a" held until 2100, "quant.b" ended in 1970, "quant.c" held for ever (no record of its
// end), "quant.d" not among the user's rights.
constexpr char kFourProducts[] = R"({"list": [
  {"type": 200, "title": "稳健一号", "desc": "desc a", "notice": "notice a", "zjph": 2, "jzqx": 0,
   "reportname": "report a", "reporturl": "https://example.test/a", "power": "quant.a",
   "custom": [{"key": "k1", "value": "v1"}, {"key": "k2", "value": "v2"}, {"key": "k1", "value": "v3"}]},
  {"type": 201, "title": "B", "power": "quant.b", "jzqx": 1},
  {"type": 7, "title": "C", "power": "quant.c"},
  {"title": "D", "power": "quant.d"}
]})";

// The end of quant.a's right, in seconds; the tests expect a right whose end lies in the future to
// count as held, so "quant.a" keeps hasPower true and carries this end as its expiry.
constexpr uint32_t kEndOfA = 4102444800;
// An end of 1000 seconds is long past, so "quant.b" is listed with hasPower false but still
// carries this end as its expiry.
constexpr uint32_t kEndOfB = 1000;

// The rights SetUp signs in with: "quant.d" is deliberately absent, and "quant.c" maps to none,
// which the fixture reads as a right that never ends.
const std::map<std::string, std::optional<uint32_t>> kRights = {
    {"quant.a", kEndOfA}, {"quant.b", kEndOfB}, {"quant.c", std::nullopt}};

// What a product of the list holds, as far as a test looks.
struct Product {
  std::string power;
  // True only for products that come from the server's answer to the strategy list; every product
  // read from the local file expects false.
  bool fromServer = false;
  bool hasPower = true;
  // The right's end in seconds; none when the product has no expiry.
  std::optional<int64_t> expiry;
};

// Asserts the sizes first so that the loop's indexing of `expected` can never run past its end;
// each product is then traced by its index.
void ExpectProducts(const std::vector<QVQuantPlanBrief>& items, const std::vector<Product>& expected) {
  ASSERT_EQ(items.size(), expected.size());
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE("product " + std::to_string(i));
    EXPECT_EQ(items[i].power, expected[i].power);
    EXPECT_EQ(items[i].fromServer, expected[i].fromServer);
    EXPECT_EQ(items[i].hasPower, expected[i].hasPower);
    // The expiry must be valid exactly when one is expected; its seconds are compared only in that
    // case, since an invalid time has none to compare.
    EXPECT_EQ(items[i].expiry.isValid(), expected[i].expiry.has_value());
    if (expected[i].expiry) {
      EXPECT_EQ(items[i].expiry.toTimeStamp(), *expected[i].expiry);
    }
  }
}

// The four products of kFourProducts as a local read should yield them: none from the server, and
// an expiry only where kRights records an end.
const Product kHeldA{"quant.a", false, true, kEndOfA};
const Product kEndedB{"quant.b", false, false, kEndOfB};
const Product kHeldForEverC{"quant.c", false, true, std::nullopt};
const Product kNotHeldD{"quant.d", false, false, std::nullopt};

class QuantPlanListTest : public QuantPlanTest {
 protected:
  // Every test of this fixture starts signed in with kRights, so local products are matched
  // against them unless a test swaps the profile.
  void SetUp() override {
    QuantPlanTest::SetUp();
    SignInWithRights(kRights);
  }

  // The question lives in a member whose address is passed to the query, so each call overwrites
  // the flag the previous call set.
  std::shared_ptr<QVPostStruct<QVQuantPlanRequest, QVQuantPlanList>> ListQuery(bool held_only) {
    held_only_.heldOnly = held_only;
    return Query<QVQuantPlanRequest, QVQuantPlanList>(kQuantPlanListQuery, &held_only_);
  }

  std::shared_ptr<QVPostStruct<QVQuantPlanRequestDetail, QVQuantPlanBrief>> DetailQuery(const std::string& power) {
    detail_.power = power;
    return Query<QVQuantPlanRequestDetail, QVQuantPlanBrief>(kQuantPlanDetailQuery, &detail_);
  }

  // Serves `body` as the server's answer to "strategylist" and sends 50033 without a parameter
  // block.
  QVQuantPlanRequestResponse AskList(const std::string& body) {
    return Ask<QVQuantPlanRequestResponse>(kQuantPlanStrategyList, nullptr, "strategylist", body);
  }

 private:
  QVQuantPlanRequest held_only_;
  QVQuantPlanRequestDetail detail_;
};

// Without the held-only flag all four products come in file order; with it, the ended "quant.b"
// and the unheld "quant.d" are dropped, leaving A and C.
TEST_F(QuantPlanListTest, TheListQueryMatchesEveryLocalProductAgainstTheRights) {
  WriteListFile(kFourProducts);
  auto all = ListQuery(false);
  EXPECT_TRUE(all->result);
  ASSERT_TRUE(all->response);
  ExpectProducts(all->response->items, {kHeldA, kEndedB, kHeldForEverC, kNotHeldD});

  auto held = ListQuery(true);
  EXPECT_TRUE(held->result);
  ASSERT_TRUE(held->response);
  ExpectProducts(held->response->items, {kHeldA, kHeldForEverC});
}

TEST_F(QuantPlanListTest, ALocalProductCarriesEveryMemberOfTheFile) {
  WriteListFile(kFourProducts);
  auto all = ListQuery(false);
  ASSERT_TRUE(all->response);
  ASSERT_EQ(all->response->items.size(), 4u);
  const QVQuantPlanBrief& a = all->response->items[0];
  EXPECT_EQ(a.strategyType, 200);
  EXPECT_EQ(a.title, L"稳健一号");
  EXPECT_EQ(a.desc, L"desc a");
  EXPECT_EQ(a.notice, L"notice a");
  // "zjph" is 2 in the file yet reads as true: any non-zero value sets the flag, and "jzqx" 0
  // reads false.
  EXPECT_TRUE(a.zjph);
  EXPECT_FALSE(a.jzqx);
  EXPECT_EQ(a.reportName, L"report a");
  EXPECT_EQ(a.reportUrl, L"https://example.test/a");
  EXPECT_FALSE(a.returnCurve1 || a.returnCurve2 || a.historyGrade1);
  // The curve, grade and report members are filled only from the server's answer, so a local
  // product leaves them at their defaults.
  EXPECT_EQ(a.reportCount, 0u);
  EXPECT_TRUE(a.spareText.empty());
  // The later pair of a key wins.
  EXPECT_EQ(a.custom, (std::map<std::wstring, std::wstring>{{L"k1", L"v3"}, {L"k2", L"v2"}}));

  const QVQuantPlanBrief& b = all->response->items[1];
  EXPECT_EQ(b.strategyType, 201);
  EXPECT_TRUE(b.jzqx);
  EXPECT_FALSE(b.zjph);
  EXPECT_TRUE(b.custom.empty());
  // The file's type is kept as it is, whatever it says.
  EXPECT_EQ(all->response->items[2].strategyType, 7);
  // "quant.d" has no "type" member, so its type reads as 0.
  EXPECT_EQ(all->response->items[3].strategyType, 0);
}

// The lookup matches the right code exactly: "QUANT.A" finds nothing although "quant.a" exists, so
// the match is case-sensitive, and an empty code finds nothing either.
TEST_F(QuantPlanListTest, TheDetailQueryAnswersTheProductOfARightCode) {
  WriteListFile(kFourProducts);
  struct Case {
    const char* power;
    const wchar_t* title;
    Product product;
  } cases[] = {
      {"quant.b", L"B", kEndedB},
      {"quant.c", L"C", kHeldForEverC},
      // A code that no product has answers a default product, which counts as held.
      {"quant.z", L"", {"", false, true, std::nullopt}},
      {"QUANT.A", L"", {"", false, true, std::nullopt}},
      {"", L"", {"", false, true, std::nullopt}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.power);
    auto detail = DetailQuery(c.power);
    EXPECT_TRUE(detail->result);
    ASSERT_TRUE(detail->response);
    EXPECT_EQ(detail->response->title, c.title);
    // A detail answers one product, so it is wrapped in a one-element vector to reuse the list
    // comparison.
    ExpectProducts({*detail->response}, {c.product});
  }
}

// The file is rewritten between two queries; if the first read were kept, the second list would
// still have one product and "quant.d" would not be found.
TEST_F(QuantPlanListTest, TheQueriesReadTheFileAnewEachTime) {
  WriteListFile(R"({"list": [{"power": "quant.a"}]})");
  auto first = ListQuery(false);
  ASSERT_TRUE(first->response);
  EXPECT_EQ(first->response->items.size(), 1u);
  WriteListFile(kFourProducts);
  auto second = ListQuery(false);
  ASSERT_TRUE(second->response);
  EXPECT_EQ(second->response->items.size(), 4u);
  EXPECT_EQ(DetailQuery("quant.d")->response->title, L"D");
}

// Files that list no product make both queries answer false, with their new empty answer in the message.
TEST_F(QuantPlanListTest, AFileWithoutProductsAnswersFalse) {
  struct Case {
    const char* name;
    std::optional<std::string> file;
  } cases[] = {
      {"missing", std::nullopt},
      {"not JSON", "{\"list\": ["},
      {"a root that is an array", R"([{"power": "quant.a"}])"},
      {"no list", R"({"items": [{"power": "quant.a"}]})"},
      {"a list that is no array", R"({"list": {"power": "quant.a"}})"},
      {"an empty list", R"({"list": []})"},
  };
  // The file is removed before every case so that the "missing" case truly has no file and no
  // earlier case's contents leak into the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(server().folder().Path(kListFile));
    if (c.file) WriteListFile(*c.file);
    auto list = ListQuery(false);
    EXPECT_FALSE(list->result);
    ASSERT_TRUE(list->response);
    EXPECT_TRUE(list->response->items.empty());
    auto detail = DetailQuery("quant.a");
    EXPECT_FALSE(detail->result);
    ASSERT_TRUE(detail->response);
    // On failure the detail still delivers a product, a default one: no right code, counted as
    // held.
    EXPECT_TRUE(detail->response->power.empty());
    EXPECT_TRUE(detail->response->hasPower);
  }
}

// An element that is neither an object nor null cannot be read: the queries answer false and keep the products
// read before it; the host never sees the error.
TEST_F(QuantPlanListTest, AnElementThatIsNoObjectMakesTheQueriesAnswerFalse) {
  // The number 5 sits between two valid products, so what is read before it and what is lost after
  // it can both be checked.
  WriteListFile(R"({"list": [{"power": "quant.a"}, 5, {"power": "quant.c"}]})");
  auto list = ListQuery(false);
  EXPECT_FALSE(list->result);
  ASSERT_TRUE(list->response);
  ExpectProducts(list->response->items, {kHeldA});
  // "quant.c" comes after the bad element, so the detail query cannot find it.
  EXPECT_FALSE(DetailQuery("quant.c")->result);
  // A product before the bad element is still found.
  auto found = DetailQuery("quant.a");
  EXPECT_TRUE(found->result);
  ExpectProducts({*found->response}, {kHeldA});
  // A null element reads as a product without members.
  WriteListFile(R"({"list": [null, {"power": "quant.c"}]})");
  auto with_null = ListQuery(false);
  EXPECT_TRUE(with_null->result);
  // A null element becomes a product with an empty right code; no right matches it, so it is not
  // held, and the list still succeeds.
  ExpectProducts(with_null->response->items, {{"", false, false, std::nullopt}, kHeldForEverC});
}

TEST_F(QuantPlanListTest, AMessageTheQueryCannotAnswerIsLeftUntouched) {
  WriteListFile(kFourProducts);
  // A null parameter block gives neither a result nor a response.
  auto without_question = Query<QVQuantPlanRequest, QVQuantPlanList>(kQuantPlanListQuery, nullptr);
  EXPECT_FALSE(without_question->result);
  EXPECT_FALSE(without_question->response);
  QVQuantPlanRequestDetail detail{"quant.a"};
  auto foreign = Query<QVQuantPlanRequestDetail, QVQuantPlanBrief>(kQuantPlanListQuery, &detail);
  EXPECT_FALSE(foreign->result);
  EXPECT_FALSE(foreign->response);
  QVQuantPlanRequest list;
  auto foreign_detail = Query<QVQuantPlanRequest, QVQuantPlanList>(kQuantPlanDetailQuery, &list);
  EXPECT_FALSE(foreign_detail->result);
  EXPECT_FALSE(foreign_detail->response);
}

TEST_F(QuantPlanListTest, NobodySignedInHoldsNoLocalProduct) {
  // The market profile replaces the signed-in one from SetUp and carries no rights, so nothing
  // matches.
  UseProfile(MarketProfile());
  WriteListFile(kFourProducts);
  auto held = ListQuery(true);
  // Holding nothing is still a successful query: the result is true and the held list is empty.
  EXPECT_TRUE(held->result);
  EXPECT_TRUE(held->response->items.empty());
  auto all = ListQuery(false);
  ExpectProducts(all->response->items, {{"quant.a", false, false, std::nullopt},
                                        {"quant.b", false, false, std::nullopt},
                                        {"quant.c", false, false, std::nullopt},
                                        {"quant.d", false, false, std::nullopt}});
}

// The server's products follow the held local ones, unmatched against the rights: a product that is in both
// lists comes twice.
TEST_F(QuantPlanListTest, TheStrategyListPutsTheHeldLocalProductsBeforeTheServers) {
  // The server's list mixes kept types (1 and 2) with dropped ones (3, none, and a null element),
  // so which entries survive can be checked against the expected four.
  WriteListFile(kFourProducts);
  QVQuantPlanRequestResponse response = AskList(R"({"data": {"list": [
    {"strategyType": 1, "courseName": "量化一号", "desc": "server a", "courseNo": "quant.a",
     "returnCurve": [1, 2], "historyGrade": [1], "countStrategyReport": 5},
    {"strategyType": 3, "courseName": "not listed", "courseNo": "quant.3"},
    {"courseName": "no type", "courseNo": "quant.0"},
    {"strategyType": 2, "courseName": "ETF", "courseNo": "quant.x", "returnCurve": [2, "1"], "historyGrade": [2]},
    null
  ]}})");
  ASSERT_TRUE(response.data);
  const std::vector<QVQuantPlanBrief>& items = response.data->items;
  // The held local A and C come first, then the server's "quant.a" and "quant.x", which are marked
  // fromServer and held without an expiry; "quant.a" therefore appears twice.
  ExpectProducts(items,
                 {kHeldA, kHeldForEverC, {"quant.a", true, true, std::nullopt}, {"quant.x", true, true, std::nullopt}});
  const QVQuantPlanBrief& server_a = items[2];
  EXPECT_EQ(server_a.strategyType, 200);
  EXPECT_EQ(server_a.title, L"量化一号");
  EXPECT_EQ(server_a.desc, L"server a");
  EXPECT_TRUE(server_a.returnCurve1);
  EXPECT_TRUE(server_a.returnCurve2);
  EXPECT_TRUE(server_a.historyGrade1);
  EXPECT_EQ(server_a.reportCount, 5u);
  const QVQuantPlanBrief& etf = items[3];
  EXPECT_EQ(etf.strategyType, 201);
  // "returnCurve" [2, "1"] sets only returnCurve2: the string "1" does not count as the number 1,
  // and "historyGrade" [2] leaves historyGrade1 false.
  EXPECT_FALSE(etf.returnCurve1);
  EXPECT_TRUE(etf.returnCurve2);
  EXPECT_FALSE(etf.historyGrade1);
  EXPECT_EQ(etf.reportCount, 0u);

  std::vector<SentRequest> sent = Sent();
  ASSERT_FALSE(sent.empty());
  // The host sends a GET without parameters; the option values 4 and 0 are checked as they stand.
  EXPECT_EQ(sent.back().method, HttpMethod::kGet);
  EXPECT_TRUE(sent.back().params.empty());
  EXPECT_EQ(sent.back().firstOption, 4);
  EXPECT_EQ(sent.back().secondOption, 0);
  // The server must see exactly one request, so the list is fetched once per query.
  std::vector<ReceivedRequest> received = server().Received("quantplan", "strategylist");
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].method, "GET");
  EXPECT_TRUE(received[0].query.empty());
}

// Every server answer that parses as JSON still yields data holding the held local products; only
// a body that is not JSON, or an empty one, yields no data.
TEST_F(QuantPlanListTest, AServerAnswerOfAnotherShapeStillDeliversTheHeldLocalProducts) {
  WriteListFile(kFourProducts);
  const AnswerCase<QVQuantPlanRequestResponse> cases[] = {
      {"data is an array", R"({"data": [{"strategyType": 1, "courseNo": "s1"}]})",
       [](const QVQuantPlanRequestResponse& r) {
         ExpectProducts(r.data->items, {kHeldA, kHeldForEverC});
       }},
      {"a root that is an array", R"([{"strategyType": 1, "courseNo": "s1"}])",
       [](const QVQuantPlanRequestResponse& r) {
         ExpectProducts(r.data->items, {kHeldA, kHeldForEverC});
       }},
      {"an empty server list", R"({"data": {"list": []}})",
       [](const QVQuantPlanRequestResponse& r) {
         ExpectProducts(r.data->items, {kHeldA, kHeldForEverC});
       }},
      {"a server element that is no object ends the list",
       R"({"data": {"list": [{"strategyType": 1, "courseNo": "s1"}, 5, {"strategyType": 1, "courseNo": "s2"}]}})",
       [](const QVQuantPlanRequestResponse& r) {
         // A non-object element ends the server's list: "s1" before it is kept, and "s2" after it
         // is lost.
         ExpectProducts(r.data->items, {kHeldA, kHeldForEverC, {"s1", true, true, std::nullopt}});
       }},
      {"not JSON", "<html>", [](const QVQuantPlanRequestResponse& r) { EXPECT_FALSE(r.data); }},
      {"an empty body", "", [](const QVQuantPlanRequestResponse& r) { EXPECT_FALSE(r.data); }},
  };
  ExpectAnswers<QVQuantPlanRequestResponse>(kQuantPlanStrategyList, nullptr, "strategylist", cases);
}

// Whatever is wrong with the local file, the server's product is still delivered; a local file
// that is only partly readable keeps the products read before the bad element.
TEST_F(QuantPlanListTest, ALocalFileThatCannotBeUsedLeavesTheServersProducts) {
  const char kServer[] = R"({"data": {"list": [{"strategyType": 2, "courseNo": "s1"}]}})";
  const Product kServerProduct{"s1", true, true, std::nullopt};
  struct Case {
    const char* name;
    std::optional<std::string> file;
    std::vector<Product> products;
  } cases[] = {
      {"missing", std::nullopt, {kServerProduct}},
      {"not JSON", "not json", {kServerProduct}},
      {"an empty list", R"({"list": []})", {kServerProduct}},
      {"a bad element after a held product",
       R"({"list": [{"power": "quant.a"}, "x", {"power": "quant.c"}]})",
       {kHeldA, kServerProduct}},
      // The file's bytes count up to their first NUL.
      {"a NUL after the JSON",
       std::string(R"({"list": [{"power": "quant.c"}]})") + '\0' + "garbage",
       {kHeldForEverC, kServerProduct}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The file is removed before each case so that "missing" truly means no file.
    std::filesystem::remove(server().folder().Path(kListFile));
    if (c.file) WriteListFile(*c.file);
    QVQuantPlanRequestResponse response = AskList(kServer);
    ASSERT_TRUE(response.data);
    ExpectProducts(response.data->items, c.products);
  }
}

}  // namespace
}  // namespace zel
