/*
 * Tests KnownDigests, a map from path to a remembered digest. ReadAndRememberFileMd5 digests a
 * file and records it. FileMd5 returns the remembered digest only while the file is unchanged, and
 * otherwise reads the file again. Each case overwrites the record with a marker, so the result
 * shows whether a change was noticed.
 */
#include "updater/filelist/known_digests.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "tests/support/temp_folder.h"
#include "updater/filelist/file_md5.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

TEST(KnownDigestsTest, KnownDigestStandsForTheFileOnlyWhileItIsUnchanged) {
  TempFolder folder;
  const fs::path file = folder.path() / "a.dll";
  struct Case {
    const char* what;
    std::function<void()> change;
    bool known;
  } cases[] = {
      {"unchanged", [] {}, true},
      {"appended to", [&] { std::ofstream(file, std::ios::app) << "!"; }, false},
      {"rewritten with as many bytes",
       [&] {
         // In a later tick of the file clock: within the tick of the digest, only kernels with fine-grained
         // change times tell.
         std::this_thread::sleep_for(std::chrono::milliseconds(20));
         // Overwriting one byte in place keeps the size, so only the later change time can reveal
         // the write.
         std::ofstream(file, std::ios::binary | std::ios::in) << "R";
       },
       false},
      {"given another mode", [&] { fs::permissions(file, fs::perms::owner_all); }, false},
      {"replaced by another file",
       [&] {
         std::ofstream(folder.path() / "other", std::ios::binary) << "release 2";
         // The replacement has the same content and size but is a different file, and it must
         // still count as changed.
         fs::rename(folder.path() / "other", file);
       },
       false},
      {"removed", [&] { fs::remove(file); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::wstring path = folder.Write("a.dll", "release 2");
    KnownDigests known;
    ASSERT_EQ(ReadAndRememberFileMd5(path, known).value(), GetFileMd5(path).value());
    ASSERT_EQ(known.count(path), 1u);
    // A digest that no reading gives tells whether the file was read again.
    known[path].md5 = L"known";
    c.change();
    // Unchanged files must return the marker. Changed ones must return a fresh digest, or "unread"
    // if the file is gone.
    EXPECT_EQ(FileMd5(path, known).value_or(L"unread"), c.known ? L"known" : GetFileMd5(path).value_or(L"unread"));
  }
}

// A failed read records nothing. A file with no record is simply read, so FileMd5 still works on
// an empty map.
TEST(KnownDigestsTest, OnlyAFileThatCouldBeReadIsRemembered) {
  TempFolder folder;
  KnownDigests known;
  EXPECT_FALSE(ReadAndRememberFileMd5(folder.Path("missing"), known).ok());
  EXPECT_TRUE(known.empty());
  EXPECT_FALSE(FileMd5(folder.Path("missing"), known).ok());
  EXPECT_EQ(FileMd5(folder.Write("abc", "abc"), known).value(), L"900150983cd24fb0d6963f7d28e17f72");
}

}  // namespace
}  // namespace zel
