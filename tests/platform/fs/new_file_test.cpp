/*
 * Checks that NewFile ends with one regular file of one name at its target, whatever was planted
 * there, and leaves everything else alone. Plant sets up an ordinary file, a link, a hard link, a
 * dangling link or a FIFO at that name. Each table row then opens, writes, closes and inspects the
 * result. A second test shows Identity reporting the current link count.
 */
#include "platform/fs/new_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_folder.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

// What another local user may have left at the name that the program writes.
enum class Planted { kNothing, kOwnFile, kLinkToDocument, kHardLinkToDocument, kDanglingLink, kFifo };

struct Case {
  const char* what;
  Planted planted;
  NewFile::Start start;
  const char* content;  // of the file afterwards
};

void Plant(const TempFolder& folder, Planted planted) {
  const fs::path name = folder.path() / "file";
  switch (planted) {
    case Planted::kNothing:
      break;
    case Planted::kOwnFile:
      folder.Write("file", "before ");
      break;
    case Planted::kLinkToDocument:
      fs::create_symlink(folder.path() / "document", name);
      break;
    case Planted::kHardLinkToDocument:
      fs::create_hard_link(folder.path() / "document", name);
      break;
    case Planted::kDanglingLink:
      fs::create_symlink(folder.path() / "nowhere", name);
      break;
    case Planted::kFifo:
      ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
      break;
  }
}

TEST(NewFileTest, NeverWritesThroughALinkNorIntoAFileWithAnotherName) {
  using S = NewFile::Start;
  // Fresh gives just "written" in every row. Appending keeps old bytes only from an ordinary file
  // of its own, giving "before written", and never writes through a link, a hard link or a FIFO.
  const Case cases[] = {
      {"FreshNothing", Planted::kNothing, S::kFresh, "written"},
      {"FreshOwnFile", Planted::kOwnFile, S::kFresh, "written"},
      {"FreshLink", Planted::kLinkToDocument, S::kFresh, "written"},
      {"FreshHardLink", Planted::kHardLinkToDocument, S::kFresh, "written"},
      {"FreshDanglingLink", Planted::kDanglingLink, S::kFresh, "written"},
      {"FreshFifo", Planted::kFifo, S::kFresh, "written"},
      {"AppendNothing", Planted::kNothing, S::kAppend, "written"},
      {"AppendOwnFile", Planted::kOwnFile, S::kAppend, "before written"},
      {"AppendLink", Planted::kLinkToDocument, S::kAppend, "written"},
      {"AppendHardLink", Planted::kHardLinkToDocument, S::kAppend, "written"},
      {"AppendDanglingLink", Planted::kDanglingLink, S::kAppend, "written"},
      {"AppendFifo", Planted::kFifo, S::kAppend, "written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    folder.Write("document", "the user's document");
    Plant(folder, c.planted);

    // In the FIFO case nothing opens the other end, so this open must not wait on it.
    NewFile file(folder.Path("file"), c.start);
    ASSERT_TRUE(file.ok()) << file.error();
    ASSERT_TRUE(file.Write("written", 7));
    ASSERT_TRUE(file.Close());

    // symlink_status inspects the name itself, so a link left in place fails here. A link count of
    // 1 shows the name no longer shares document's file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder.path() / "file")));
    EXPECT_EQ(fs::hard_link_count(folder.path() / "file"), 1u);
    EXPECT_EQ(folder.Read("file"), c.content);
    EXPECT_EQ(folder.Read("document"), "the user's document");
    // The dangling link must not have been followed.
    EXPECT_FALSE(fs::exists(folder.path() / "nowhere"));
  }
}

TEST(NewFileTest, IdentityCountsTheNamesOfTheFile) {
  TempFolder folder;
  NewFile file(folder.Path("file"));
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(file.Identity()->links, 1u);
  fs::create_hard_link(folder.path() / "file", folder.path() / "other");
  // The count rose after the file was opened, so Identity reads it at each call.
  EXPECT_EQ(file.Identity()->links, 2u);
  EXPECT_EQ(GetFileIdentity(folder.Path("other"))->links, 2u);
}

}  // namespace
}  // namespace zel
