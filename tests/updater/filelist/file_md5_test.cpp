#include "updater/filelist/file_md5.h"

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace zel {
namespace {

TEST(FileMd5Test, DigestsWholeContentInLowercaseHex) {
  TempFolder folder;
  EXPECT_EQ(GetFileMd5(folder.Write("empty", "")), L"d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(GetFileMd5(folder.Write("abc", "abc")), L"900150983cd24fb0d6963f7d28e17f72");
  // Larger than one 64 KiB read, so the chunks must join up.
  EXPECT_EQ(GetFileMd5(folder.Write("big", std::string(200000, 'a'))), L"561b1994f6baacd6e5eaf4baaa12849f");
  EXPECT_EQ(GetFileMd5(folder.Path("missing")), L"");
}

}  // namespace
}  // namespace zel
