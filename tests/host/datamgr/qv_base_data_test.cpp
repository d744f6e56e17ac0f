/*
 * Tests QVBaseData's static accessors and QVBaseDataConvert's market lookups, which read the
 * profile installed by a ScopedHostSession. When that session's scope ends, the accessors give
 * empty values, and with no session no market is known. ReqInfo::Clone copies the request fields
 * from a shared source and leaves its target unchanged when the source pointer is empty.
 */
#include "host/datamgr/qv_base_data.h"

#include <gtest/gtest.h>

#include "host/datamgr/qv_base_data_convert.h"
#include "host/datamgr/req_info.h"
#include "tests/support/test_host.h"

namespace zel {
namespace {

HostProfile Profile() {
  HostProfile profile;
  profile.userId = "10001";
  profile.userToken = "t0k3n";
  profile.version = "3.2.1.0";
  profile.productId = "17";
  profile.tzqv = true;
  // SH has the request form "XSHG" with two code-prefix overrides, one nested in the other. SZ has
  // an empty request form.
  profile.markets = {{1, "SH", "XSHG", {{"5", "XSHG-F"}, {"51", "XSHG-ETF"}}}, {2, "SZ", "", {}}};
  return profile;
}

TEST(QVBaseDataTest, TellsTheSignedInUserAndTheClient) {
  {
    ScopedHostSession session(Profile());
    EXPECT_EQ(QVBaseData::GetUserID(), "10001");
    EXPECT_EQ(QVBaseData::GetUserToken(), "t0k3n");
    EXPECT_EQ(QVBaseData::GetVersion(), "3.2.1.0");
    EXPECT_EQ(QVBaseData::GetSysProductID(), "17");
    EXPECT_TRUE(QVBaseData::IsTZQV());
  }
  // Read after the session is destroyed, so the values show what the accessors give with no
  // profile.
  EXPECT_EQ(QVBaseData::GetUserID(), "");
  EXPECT_EQ(QVBaseData::GetUserToken(), "");
  EXPECT_FALSE(QVBaseData::IsTZQV());
}

TEST(QVBaseDataConvertTest, MarketNamesAndCodes) {
  ScopedHostSession session(Profile());
  EXPECT_EQ(QVBaseDataConvert::ConvertMarketNameToCode("SZ"), 2u);
  // Name lookup is case-sensitive; an unknown or empty name gives 0, not an error.
  EXPECT_EQ(QVBaseDataConvert::ConvertMarketNameToCode("sz"), 0u);
  EXPECT_EQ(QVBaseDataConvert::ConvertMarketNameToCode(""), 0u);
  EXPECT_EQ(QVBaseDataConvert::ConvertCodeToMarketName(1), "SH");
  EXPECT_EQ(QVBaseDataConvert::ConvertCodeToMarketName(3), "");
}

TEST(QVBaseDataConvertTest, RequestFormOfAMarket) {
  ScopedHostSession session(Profile());
  // "600000" matches no prefix and gets "XSHG". "510300" matches both "5" and "51" and gets
  // "XSHG-ETF", so the longer prefix wins. SZ has no request form and falls back to its name.
  // Unknown code 9 gives "".
  struct Case {
    uint32_t code;
    const char* stock;
    const char* expected;
  } cases[] = {
      {1, "600000", "XSHG"}, {1, "501000", "XSHG-F"}, {1, "510300", "XSHG-ETF"}, {2, "000001", "SZ"}, {9, "000001", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(QVBaseDataConvert::LocalToHttpMarket(c.code, c.stock), c.expected) << c.stock;
}

TEST(QVBaseDataConvertTest, NoProfileKnowsNoMarket) {
  EXPECT_EQ(QVBaseDataConvert::ConvertMarketNameToCode("SH"), 0u);
  EXPECT_EQ(QVBaseDataConvert::ConvertCodeToMarketName(1), "");
}

TEST(ReqInfoTest, CloneTakesTheRequestWords) {
  auto source = std::make_shared<ReqInfo>();
  int window = 0;
  source->hostWord1 = 1;
  source->hostWord2 = 2;
  source->window = &window;
  source->hostWord3 = 3;
  source->message = 0x8001;
  source->requestType = 50009;
  source->hostWord4 = 4;
  ReqInfo copy;
  copy.Clone(source);
  EXPECT_EQ(copy.hostWord1, 1u);
  EXPECT_EQ(copy.hostWord2, 2u);
  EXPECT_EQ(copy.window, &window);
  EXPECT_EQ(copy.hostWord3, 3u);
  EXPECT_EQ(copy.message, 0x8001u);
  EXPECT_EQ(copy.requestType, 50009);
  EXPECT_EQ(copy.hostWord4, 4u);
  // An empty source leaves every field as the first Clone set it.
  copy.Clone(std::shared_ptr<ReqInfo>());
  EXPECT_EQ(copy.requestType, 50009);
}

}  // namespace
}  // namespace zel
