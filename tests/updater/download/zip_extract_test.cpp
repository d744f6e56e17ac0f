#include "updater/download/zip_extract.h"

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"
#include "tests/support/zip_writer.h"

namespace zel {
namespace {

TEST(ZipExtractTest, FirstEntryBecomesTheGivenFile) {
  TempFolder folder;
  std::string big(100000, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31 % 251);
  WriteZip((folder.path() / "a.zip").string(), {{"inner/name.bin", big}, {"second", "no"}});
  folder.Write("out", "previous, longer content that must not survive in the file at all");
  ASSERT_TRUE(ExtractFirstZipEntry(folder.Path("a.zip"), folder.Path("out")));
  EXPECT_EQ(folder.Read("out"), big);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "inner"));
}

TEST(ZipExtractTest, UnopenableArchiveOrTargetFails) {
  TempFolder folder;
  WriteZip((folder.path() / "a.zip").string(), {{"a", "a"}});
  WriteZip((folder.path() / "empty.zip").string(), {});
  folder.Write("junk.zip", "PK but not really");
  EXPECT_FALSE(ExtractFirstZipEntry(folder.Path("missing.zip"), folder.Path("out")));
  EXPECT_FALSE(ExtractFirstZipEntry(folder.Path("junk.zip"), folder.Path("out")));
  EXPECT_FALSE(ExtractFirstZipEntry(folder.Path("empty.zip"), folder.Path("out")));
  EXPECT_FALSE(ExtractFirstZipEntry(folder.Path("a.zip"), folder.Path("no/folder/out")));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "out"));
}

}  // namespace
}  // namespace zel
