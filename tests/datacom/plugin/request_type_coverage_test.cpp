// Every request type from 50001 to 50059 but 50040, with the managers linked whole as in the plug-in: the host's
// dispatch finds a handler for it, and the request catalogue lists its records once. 50040 has neither.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "datacom/records/request_catalogue.h"
#include "tests/support/feature_server.h"

namespace zel {
namespace {

constexpr int32_t kFirstType = 50001;
constexpr int32_t kLastType = 50059;
constexpr int32_t kUnusedType = 50040;

std::vector<int32_t> ServedTypes() {
  std::vector<int32_t> types;
  for (int32_t type = kFirstType; type <= kLastType; ++type) {
    if (type != kUnusedType) types.push_back(type);
  }
  return types;
}

size_t CatalogueEntries(int32_t type) {
  size_t entries = 0;
  for (const RequestRecords& records : AllRequestRecords()) {
    if (records.requestType == type) ++entries;
  }
  return entries;
}

// The address table names no interface: a handler that sends fails at once and touches no address.
class RequestTypeCoverageTest : public FeatureServerTest {
 protected:
  RequestTypeCoverageTest() : FeatureServerTest({}) {}
};

TEST_F(RequestTypeCoverageTest, EveryServedTypeHasAHandlerAndItsRecordsOnce) {
  ASSERT_EQ(ServedTypes().size(), 58u);
  for (int32_t type : ServedTypes()) {
    SCOPED_TRACE("request type " + std::to_string(type));
    EXPECT_TRUE(Dispatch(type, nullptr)) << "no handler";
    EXPECT_EQ(CatalogueEntries(type), 1u);
    const RequestRecords* records = FindRequestRecords(type);
    ASSERT_TRUE(records);
    EXPECT_EQ(records->requestType, type);
    EXPECT_TRUE(records->makeRequest);
    EXPECT_TRUE(records->printPackage);
  }
  EXPECT_EQ(AllRequestRecords().size(), ServedTypes().size()) << "the catalogue lists a type outside the range";
}

TEST_F(RequestTypeCoverageTest, TheUnusedTypeHasNeitherHandlerNorRecords) {
  EXPECT_FALSE(Dispatch(kUnusedType, nullptr));
  EXPECT_EQ(CatalogueEntries(kUnusedType), 0u);
  EXPECT_FALSE(FindRequestRecords(kUnusedType));
}

}  // namespace
}  // namespace zel
