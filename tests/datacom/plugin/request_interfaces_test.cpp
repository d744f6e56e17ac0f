// The interface catalogue against the handlers themselves: each request type calls the interfaces that the
// catalogue names for it, and every one of them (a stock and an ETF strategy call different ones).
#include "datacom/records/request_interfaces.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "datacom/include/qv_request_types.h"
#include "datacom/records/request_catalogue.h"
#include "tests/support/feature_server.h"

namespace zel {
namespace {

std::vector<ServedModule> EveryInterface() {
  std::map<std::string, std::vector<std::string>> modules;
  for (const RequestInterface& interface : AllRequestInterfaces()) {
    modules[std::string(interface.module)].push_back(std::string(interface.name));
  }
  std::vector<ServedModule> served;
  for (auto& [module, names] : modules) served.push_back({module, names});
  return served;
}

// Parameter blocks, by field name, that get a request past its handler's conditions or onto its other interface;
// every type is also asked with its defaults.
const std::multimap<int32_t, std::string> kParameterBlocks = {
    {kEarnScanStockDetail, R"({"stock": {"market": 1, "code": "600000"}})"},
    {kCorePoolStockDetail, R"({"stock": {"market": 1, "code": "600000"}})"},
    {kTierPlanHome, R"({"groupId": "G1"})"},
    {kTierPlanHolder, R"({"groupId": "G1"})"},
    {kTierPlanRank, R"({"groupId": "G1"})"},
    {kTierPlanInout, R"({"groupId": "G1"})"},
    {kTierPlanHisInout, R"({"groupId": "G1", "tradingDay": {"seconds": 1700006400}})"},
    {kEtfMembersEtfMemberList, R"({"stock": {"market": 1, "code": "510300"}})"},
    {kQuantPlanStrategyHome, R"({"strategyType": 201})"},
    {kQuantPlanStrategyHold, R"({"strategyType": 201})"},
    {kQuantPlanStrategyRank, R"({"strategyType": 201})"},
    {kQuantPlanStrategyTrade, R"({"strategyType": 201})"},
    {kQuantPlanStrategyLine, R"({"strategyType": 201})"},
};

class RequestInterfacesTest : public FeatureServerTest {
 protected:
  RequestInterfacesTest() : FeatureServerTest(EveryInterface()) {}
};

TEST_F(RequestInterfacesTest, EachTypeCallsTheInterfacesTheCatalogueNames) {
  SignIn();
  for (int32_t type = kFirstRequestType; type <= kLastRequestType; ++type) {
    SCOPED_TRACE("request type " + std::to_string(type));
    std::set<std::string> named;
    for (const RequestInterface& interface : FindRequestInterfaces(type)) {
      named.insert("/" + std::string(interface.module) + "/" + std::string(interface.name));
    }
    if (!FindRequestRecords(type)) {
      EXPECT_TRUE(named.empty());
      continue;
    }
    std::vector<std::shared_ptr<void>> blocks{nullptr};
    auto [first, last] = kParameterBlocks.equal_range(type);
    for (auto block = first; block != last; ++block) {
      Json::Value fields;
      std::string error;
      ASSERT_TRUE(Json::Reader().parse(block->second, fields));
      blocks.push_back(FindRequestRecords(type)->makeRequest(fields, error));
      ASSERT_TRUE(blocks.back()) << error;
    }
    std::set<std::string> called;
    for (const auto& block : blocks) {
      size_t before = Sent().size();
      ASSERT_TRUE(Dispatch(type, block.get()));
      while (auto arrival = arrivals().Take()) env().TakePackage(arrival->lparam);
      std::vector<SentRequest> sent = Sent();
      // Some handlers decline the defaults.
      if (sent.size() == before) continue;
      ASSERT_EQ(sent.size(), before + 1);
      std::string url = sent.back().url;
      called.insert(url.substr(url.find('/', url.find("//") + 2)));
    }
    EXPECT_EQ(called, named);
  }
}

}  // namespace
}  // namespace zel
