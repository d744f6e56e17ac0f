/*
 * Checks that GetOsVersion reports the kernel name Linux and a release of at least 3.0.
 */
#include "platform/os/os_version.h"

#include <gtest/gtest.h>

namespace zel {
namespace {

TEST(OsVersionTest, ReportsTheKernelNameAndRelease) {
  OsVersion version;
  ASSERT_TRUE(GetOsVersion(version));
  EXPECT_EQ(version.system, "Linux");
  EXPECT_GE(version.major, 3);
  EXPECT_GE(version.minor, 0);
}

}  // namespace
}  // namespace zel
