/*
 * Tests LockedFile: only one holder at a time, whether the other holder is in this process or
 * another. It also checks that links, directories and FIFOs are refused with an errno telling why,
 * and that the locked file is read whole up to a limit. The fixture gives each test a fresh
 * folder.
 */
#include "platform/lock/locked_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/text/wide_text.h"
#include "tests/platform/process/child_process.h"
#include "tests/support/temp_folder.h"

namespace zel {
namespace {

using Result = LockedFile::Result;

class LockedFileTest : public testing::Test {
 protected:
  std::wstring Path(const std::string& name) const { return Utf8ToWide((folder_.path() / name).string()); }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(folder_.path() / name, std::ios::binary) << bytes;
  }

  TempFolder folder_;
};

TEST_F(LockedFileTest, OneHolderAtATimeUntilItLetsGo) {
  Write("upgrade.txn", "journal");
  LockedFile first;
  LockedFile second;
  ASSERT_EQ(first.Lock(Path("upgrade.txn")), Result::kLocked);
  EXPECT_TRUE(first.locked());
  // Even in one process a second object is refused, so the lock belongs to each object.
  EXPECT_EQ(second.Lock(Path("upgrade.txn")), Result::kBusy);
  EXPECT_FALSE(second.locked());

  first.Release();
  EXPECT_EQ(second.Lock(Path("upgrade.txn")), Result::kLocked);
}

TEST_F(LockedFileTest, AnotherProcessHoldsItUntilItEnds) {
  Write("upgrade.txn", "journal");
  const std::string path = (folder_.path() / "upgrade.txn").string();
  // One process that takes the lock and keeps it: a shell's flock(1) would be a second holder of the same
  // descriptor, still alive for a moment after the shell is killed.
  auto holder = std::make_unique<ChildProcess>(
      "/usr/bin/perl",
      std::vector<std::string>{"-MFcntl=:flock", "-e",
                               "open(my $f, '<', shift) or die; flock($f, LOCK_EX) or die; sleep 60", path});
  LockedFile mine;
  Result result = Result::kLocked;
  // Up to 500 tries 10 ms apart, about five seconds, until the child holds the lock. An attempt
  // that wins is released so the child can still take it.
  for (int i = 0; i < 500; ++i) {
    result = mine.Lock(Path("upgrade.txn"));
    if (result == Result::kBusy) break;
    mine.Release();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(result, Result::kBusy) << "the other process never held it";

  holder->Kill();
  // The destructor reaps the killed child, so its lock is gone before the next Lock.
  holder.reset();
  EXPECT_EQ(mine.Lock(Path("upgrade.txn")), Result::kLocked);
}

TEST_F(LockedFileTest, WhatCannotBeLockedOrReadSaysWhy) {
  std::filesystem::create_directory(folder_.path() / "folder");
  std::filesystem::create_symlink(folder_.path() / "target", folder_.path() / "link");
  Write("target", "not to be read through a link");
  LockedFile file;
  EXPECT_EQ(file.Lock(Path("missing")), Result::kMissing);
  errno = 0;
  // The link is not followed, even though its target is a readable file.
  EXPECT_EQ(file.Lock(Path("link")), Result::kFailed);
  EXPECT_EQ(errno, ELOOP);

  errno = 0;
  EXPECT_EQ(file.Lock(Path("folder")), Result::kFailed);
  EXPECT_EQ(errno, EISDIR);

  // Nobody writes to the FIFO: opened for reading the usual way, it would wait for good.
  ASSERT_EQ(::mkfifo(WideToUtf8(Path("fifo")).c_str(), 0600), 0);
  errno = 0;
  // The FIFO is refused at once instead of the open waiting for a writer, and a failed Lock leaves
  // nothing locked.
  EXPECT_EQ(file.Lock(Path("fifo")), Result::kFailed);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_FALSE(file.locked());
}

TEST_F(LockedFileTest, ReadsTheWholeFileUpToItsLimit) {
  // 70003 bytes, a little over 64 KiB, ending in a marker so that a short read would not match.
  const std::string content = std::string(70000, 'a') + "end";
  Write("upgrade.txn", content);
  LockedFile file;
  ASSERT_EQ(file.Lock(Path("upgrade.txn")), Result::kLocked);
  std::uint64_t size = 0;
  ASSERT_TRUE(file.Size(size));
  EXPECT_EQ(size, content.size());
  std::string bytes;
  ASSERT_TRUE(file.ReadAll(content.size(), bytes));
  EXPECT_EQ(bytes, content);
  errno = 0;
  // A limit one byte under the size fails with EFBIG rather than returning a cut-off read.
  EXPECT_FALSE(file.ReadAll(content.size() - 1, bytes));
  EXPECT_EQ(errno, EFBIG);
}

}  // namespace
}  // namespace zel
