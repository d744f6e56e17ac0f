/*
 * Exercises CDataComFun's two key-value stores and its rounding helper against a temporary data
 * folder opened through ScopedHostSession. Internal entries land under internal/<key> and user
 * entries under users/<userId>/data/<key> once FlushStoreEntries has run. The tests cover
 * byte-exact round trips, keys and sessions that must be refused, concurrent writers, memory kept
 * after writing, and half-away-from-zero rounding.
 */
#include "host/datamgr/c_data_com_fun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "host/datamgr/data_store.h"
#include "host/datamgr/store_writer.h"
#include "tests/support/allocation_count.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_host.h"

namespace zel {
namespace {

HostProfile User(const std::string& id) {
  HostProfile profile;
  profile.userId = id;
  return profile;
}

TEST(CDataComFunTest, InternalStoreKeepsEveryByte) {
  TempFolder folder;
  ScopedHostSession session(User("10001"), folder.path());
  // Eight bytes with a NUL after the first four, so a store that stopped at the first NUL would
  // keep only four.
  const std::string body("{\"a\"\0:1}", 8);
  ASSERT_TRUE(CDataComFun::SetInternalData(L"ColumnDyna.data", body.data(), static_cast<uint32_t>(body.size())));
  std::string read;
  ASSERT_TRUE(CDataComFun::GetInternalData(L"ColumnDyna.data", read));
  EXPECT_EQ(read, body);
  // The file is checked only after FlushStoreEntries, so the test does not depend on when the
  // write reaches disk.
  FlushStoreEntries();
  EXPECT_EQ(folder.Read("internal/ColumnDyna.data"), body);

  ASSERT_TRUE(CDataComFun::SetInternalData(L"ColumnDyna.data", "[]", 2));
  ASSERT_TRUE(CDataComFun::GetInternalData(L"ColumnDyna.data", read));
  EXPECT_EQ(read, "[]");
  // A null pointer with length zero stores an empty entry, which reads back as success with an
  // empty string.
  ASSERT_TRUE(CDataComFun::SetInternalData(L"数据", nullptr, 0));
  ASSERT_TRUE(CDataComFun::GetInternalData(L"数据", read));
  EXPECT_EQ(read, "");

  // A failed read must leave the output string as it was.
  read = "untouched";
  EXPECT_FALSE(CDataComFun::GetInternalData(L"missing", read));
  EXPECT_EQ(read, "untouched");
}

TEST(CDataComFunTest, UserStoreBelongsToTheSignedInUser) {
  TempFolder folder;
  ScopedHostSession session(User("10001"), folder.path());
  ASSERT_TRUE(CDataComFun::SetUserData(L"notes", "user", 4));
  FlushStoreEntries();
  EXPECT_EQ(folder.Read("users/10001/data/notes"), "user");
  std::string read;
  // A user entry is not visible through the internal store under the same key.
  EXPECT_FALSE(CDataComFun::GetInternalData(L"notes", read));

  // An empty user id means nobody is signed in, so user writes fail even though a data folder is
  // set.
  ScopedHostSession nobody(User(""), folder.path());
  EXPECT_FALSE(CDataComFun::SetUserData(L"notes", "user", 4));
}

TEST(CDataComFunTest, NothingIsStoredWithoutADataFolderOrOutsideTheStore) {
  {
    // Without a folder path the session has no data folder, and every write and read fails.
    ScopedHostSession session(User("10001"));
    EXPECT_FALSE(CDataComFun::SetInternalData(L"key", "x", 1));
    EXPECT_FALSE(CDataComFun::SetUserData(L"key", "x", 1));
    std::string read;
    EXPECT_FALSE(CDataComFun::GetInternalData(L"key", read));
  }
  TempFolder folder;
  ScopedHostSession session(User("10001"), folder.path());
  // Each key is refused: empty, parent-directory forms, separators and a leading dot, so nothing
  // is written outside its store folder.
  for (const wchar_t* key : {L"", L"..", L"../escaped", L"a/b", L".hidden"}) {
    EXPECT_FALSE(CDataComFun::SetInternalData(key, "x", 1)) << key;
    EXPECT_FALSE(CDataComFun::SetUserData(key, "x", 1)) << key;
  }
  // A null pointer with a nonzero length is refused rather than read.
  EXPECT_FALSE(CDataComFun::SetInternalData(L"null", nullptr, 5));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "escaped"));
}

TEST(CDataComFunTest, ReadersSeeOneWholeEntryWhileOthersWrite) {
  TempFolder folder;
  ScopedHostSession session(User("10001"), folder.path());
  // Bodies of different sizes make a torn read show up as content matching none of them.
  const std::vector<std::string> bodies = {std::string(65536, 'a'), std::string(100, 'b'), std::string(30000, 'c')};
  ASSERT_TRUE(CDataComFun::SetInternalData(L"shared", "a", 1));
  std::vector<std::thread> writers;
  for (const std::string& body : bodies) {
    writers.emplace_back([&body] {
      for (int i = 0; i < 100; ++i) CDataComFun::SetInternalData(L"shared", body.data(), uint32_t(body.size()));
    });
  }
  int whole = 0;
  for (int i = 0; i < 300; ++i) {
    std::string read;
    ASSERT_TRUE(CDataComFun::GetInternalData(L"shared", read));
    // Each read must equal the first value or one body in full, never a mixture.
    bool known = read == "a";
    for (const std::string& body : bodies) known = known || read == body;
    ASSERT_TRUE(known) << read.size();
    ++whole;
  }
  for (auto& writer : writers) writer.join();
  FlushStoreEntries();
  std::string last;
  ASSERT_TRUE(ReadStoreEntry({folder.path(), "internal"}, "shared", last));
  bool known = false;
  for (const std::string& body : bodies) known = known || last == body;
  EXPECT_TRUE(known) << "the file holds one whole entry";
  EXPECT_EQ(whole, 300);
  // After all writes the internal folder holds exactly one file, so no partial or temporary files
  // are left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path() / "internal"), {}), 1);
}

TEST(CDataComFunTest, AnEntryOnDiskKeepsNoBytesInMemory) {
  TempFolder folder;
  ScopedHostSession session(User("10001"), folder.path());
  const std::string bytes(4 << 20, 'e');
  FlushStoreEntries();
  const size_t live = LiveAllocatedBytes();
  for (const wchar_t* key : {L"first", L"second", L"third"}) {
    ASSERT_TRUE(CDataComFun::SetInternalData(key, bytes.data(), static_cast<uint32_t>(bytes.size())));
  }
  ASSERT_TRUE(CDataComFun::SetUserData(L"fourth", bytes.data(), static_cast<uint32_t>(bytes.size())));
  FlushStoreEntries();
  // Four entries of 4 MiB each, 16 MiB in all, were written, yet live allocation after the flush
  // must stay within 1 MiB of the baseline taken before.
  EXPECT_LT(LiveAllocatedBytes(), live + (1 << 20));
  EXPECT_EQ(folder.Read("internal/third"), bytes);
  EXPECT_EQ(folder.Read("users/10001/data/fourth"), bytes);
}

TEST(CDataComFunTest, RoundsHalfAwayFromZeroAsTheValueIsShown) {
  struct Case {
    float value;
    int32_t decimals;
    float expected;
  } cases[] = {
      {2.675f, 2, 2.68f},    {-2.675f, 2, -2.68f}, {1.005f, 2, 1.01f},   {2.5f, 0, 3.0f},
      {-2.5f, 0, -3.0f},     {2.4999f, 0, 2.0f},   {0.004f, 2, 0.0f},    {0.005f, 2, 0.01f},
      {123.456f, 1, 123.5f}, {99.95f, 1, 100.0f},  {1e30f, 2, 1e30f},    {7.0f, 3, 7.0f},
      {0.0f, 2, 0.0f},       {2.675f, -1, 2.675f}, {2.675f, 10, 2.675f}, {1234567.0f, 0, 1234567.0f},
  };
  // 2.675f is stored just below 2.675, so rounding the binary value would give 2.67; the expected
  // 2.68 shows rounding follows the decimal form of the float. Decimal counts of -1 or 10 return
  // the value unchanged, as does 1e30f.
  for (const Case& c : cases) {
    EXPECT_EQ(CDataComFun::SiSheWuRuFloatValue(c.value, c.decimals), c.expected) << c.value << " " << c.decimals;
  }
  // NaN stays NaN and infinity stays infinity.
  EXPECT_TRUE(std::isnan(CDataComFun::SiSheWuRuFloatValue(std::numeric_limits<float>::quiet_NaN(), 2)));
  EXPECT_EQ(CDataComFun::SiSheWuRuFloatValue(std::numeric_limits<float>::infinity(), 2),
            std::numeric_limits<float>::infinity());
}

}  // namespace
}  // namespace zel
