/*
 * Tests the real file system's promises on this platform: whole-file replacement through a
 * temporary, creating folders below a base without following links, in-place overwrites that never
 * grow a file, mode copying without set-id bits, and copies and moves that keep links as links,
 * leave the destination as it was on failure and have reached the disk when they return. Reaching
 * the disk is checked by an fsync() defined at the end of the file, which records each synced
 * descriptor's name and device and inode while g_synced points at a list; Synced() then looks a
 * path up in that list. Cases that cross file systems mount a small file system of their own and
 * are skipped where none can be made.
 */
#include "platform/fs/file_system.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/fs/file_mode.h"
#include "platform/text/wide_text.h"
#include "tests/support/other_user.h"
#include "tests/support/small_file_system.h"
#include "tests/support/temp_folder.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

// A file or folder that reached the disk through fsync(): its name then, and which file it is, since a copy is
// put on disk before it takes its name.
struct Sync {
  // Read from /proc/self/fd, so it is the name the file had when it was synced; empty if the read
  // fails.
  fs::path path;
  dev_t device = 0;
  ino_t inode = 0;
};

// What was synced while a test watches.
std::vector<Sync>* g_synced = nullptr;

// Matches by canonical name, which covers files moved away since and no longer found by stat, or,
// where the path exists now, by device and inode, which covers a copy synced under a temporary
// name before taking its final one.
bool Synced(const std::vector<Sync>& synced, const fs::path& path) {
  struct stat info {};
  const bool exists = ::stat(path.c_str(), &info) == 0;
  return std::any_of(synced.begin(), synced.end(), [&](const Sync& sync) {
    // /proc gives resolved absolute names, so the path is compared in canonical form.
    return sync.path == fs::weakly_canonical(path) ||
           (exists && sync.device == info.st_dev && sync.inode == info.st_ino);
  });
}

TEST(ReplaceFileContentTest, ReplacesWholeContentAndLeavesNoTemporary) {
  TempFolder folder;
  std::wstring path = folder.Write("journal.txt", "a much longer old content");
  // Shorter than the old content, so leftover old bytes would show if the file were not replaced
  // whole.
  ASSERT_TRUE(Files().ReplaceFileContent(path, "new\r\n中文"));
  EXPECT_EQ(folder.Read("journal.txt"), "new\r\n中文");
  // Empty content still creates the file.
  ASSERT_TRUE(Files().ReplaceFileContent(folder.Path("fresh.txt"), ""));
  EXPECT_TRUE(fs::exists(folder.path() / "fresh.txt"));
  // The temporary is the path plus ".tmp"; none may be left after success.
  EXPECT_FALSE(fs::exists(folder.path() / "journal.txt.tmp"));
  EXPECT_FALSE(fs::exists(folder.path() / "fresh.txt.tmp"));
}

TEST(ReplaceFileContentTest, FailureKeepsWhatWasThere) {
  TempFolder folder;
  // A folder that is not empty stands at the target name, so the replacement cannot take its
  // place.
  fs::create_directories(folder.path() / "taken" / "inside");
  errno = 0;
  EXPECT_FALSE(Files().ReplaceFileContent(folder.Path("taken"), "text"));
  EXPECT_NE(errno, 0);
  EXPECT_TRUE(fs::is_directory(folder.path() / "taken" / "inside"));
  EXPECT_FALSE(fs::exists(folder.path() / "taken.tmp"));
  // A missing parent folder also fails.
  EXPECT_FALSE(Files().ReplaceFileContent(folder.Path("missing/file.txt"), "text"));
}

TEST(ReplaceFileContentTest, LinkAtTheTemporaryNameIsRemovedNotWrittenThrough) {
  TempFolder folder;
  std::wstring path = folder.Write("upgrade.txn", "old");
  folder.Write("outside", "not ours");
  // A link planted at the temporary name must be removed and a new file written, not the link's
  // target.
  fs::create_symlink(folder.path() / "outside", folder.path() / "upgrade.txn.tmp");
  ASSERT_TRUE(Files().ReplaceFileContent(path, "new"));
  EXPECT_EQ(folder.Read("upgrade.txn"), "new");
  EXPECT_EQ(folder.Read("outside"), "not ours");
}

TEST(CreateFoldersBelowTest, MakesWhatIsMissingAndNeverFollowsALink) {
  struct Case {
    const char* name;
    const char* arrange;  // "link": a/ is a link to outside/; "file": a/ is a file; "": nothing
    const char* path;     // below the base
    int error;            // 0: made
    std::vector<std::string> created;
  } cases[] = {
      {"AllMissing", "", "a/b/c", 0, {"a", "a/b", "a/b/c"}},
      {"SomeThere", "folder", "a/b", 0, {"a/b"}},
      {"AlreadyThere", "folder", "a", 0, {}},
      {"LinkInTheWay", "link", "a/b", ENOTDIR, {}},
      {"LinkAtTheEnd", "link", "a", ENOTDIR, {}},
      {"FileInTheWay", "file", "a/b", ENOTDIR, {}},
      {"DotDot", "", "a/../b", EINVAL, {"a"}},
  };
  // In DotDot, "a" is made before ".." is refused with EINVAL, so `created` lists what was made up
  // to the failure.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    fs::create_directories(folder.path() / "base");
    fs::create_directories(folder.path() / "outside");
    const std::string arrange = c.arrange;
    if (arrange == "link") fs::create_directory_symlink(folder.path() / "outside", folder.path() / "base" / "a");
    if (arrange == "file") folder.Write("base/a", "a file");
    if (arrange == "folder") fs::create_directories(folder.path() / "base" / "a");
    // The base is given with a trailing slash and the path as base plus the relative part.
    const std::wstring base = folder.Path("base") + L"/";
    std::vector<std::wstring> created;
    errno = 0;
    const bool made = Files().CreateFoldersBelow(base, folder.Path(std::string("base/") + c.path), &created);
    EXPECT_EQ(made, c.error == 0);
    if (c.error != 0) {
      EXPECT_EQ(errno, c.error);
    }
    std::vector<std::wstring> expected;
    for (const auto& relative : c.created) expected.push_back(folder.Path("base/" + relative));
    EXPECT_EQ(created, expected);
    // An empty outside/ in every case shows nothing was created through the link.
    EXPECT_TRUE(fs::is_empty(folder.path() / "outside")) << "nothing made through the link";
  }
}

TEST(OverwriteFileBytesTest, WritesInPlace) {
  TempFolder folder;
  std::wstring path = folder.Write("upgrade.txn", "a|b|c|0\r\nd|e|f|0\r\n");
  // Offset 15 is the second line's "0": "a|b|c|0\r\n" is 9 bytes and "d|e|f|" 6 more.
  ASSERT_TRUE(Files().OverwriteFileBytes(path, 15, "1"));
  EXPECT_EQ(folder.Read("upgrade.txn"), "a|b|c|0\r\nd|e|f|1\r\n");
}

// The file is 9 bytes: "12" at 9 and "1" at 10 would extend it, and UINT64_MAX puts the end past
// any size; a missing path and a link are refused as well.
TEST(OverwriteFileBytesTest, NeverGrowsAFileNorWritesThroughALink) {
  TempFolder folder;
  std::wstring path = folder.Write("upgrade.txn", "a|b|c|0\r\n");
  folder.Write("outside", "0000");
  fs::create_symlink(folder.path() / "outside", folder.path() / "link");
  struct Case {
    std::wstring path;
    std::uint64_t offset;
    const char* bytes;
  } cases[] = {
      {path, 9, "12"},
      {path, 10, "1"},
      {path, UINT64_MAX, "1"},
      {folder.Path("missing"), 0, "1"},
      {folder.Path("link"), 0, "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    errno = 0;
    EXPECT_FALSE(Files().OverwriteFileBytes(c.path, c.offset, c.bytes));
    EXPECT_NE(errno, 0);
  }
  // After every failure neither the file nor the link's target has changed.
  EXPECT_EQ(folder.Read("upgrade.txn"), "a|b|c|0\r\n");
  EXPECT_EQ(folder.Read("outside"), "0000");
}

TEST(FileModeTest, CopiesPermissionBits) {
  TempFolder folder;
  std::wstring from = folder.Write("old.exe", "old");
  std::wstring to = folder.Write("new.exe", "new");
  fs::permissions(folder.path() / "old.exe", fs::perms::owner_all | fs::perms::group_read | fs::perms::others_exec);
  ASSERT_TRUE(CopyFileMode(from, to));
  EXPECT_EQ(fs::status(folder.path() / "new.exe").permissions(),
            fs::perms::owner_all | fs::perms::group_read | fs::perms::others_exec);
  EXPECT_FALSE(CopyFileMode(folder.Path("missing"), to));
}

TEST(FileModeTest, TakesNoModeThroughALinkAndNeverSetIdBits) {
  TempFolder folder;
  const std::wstring to = folder.Write("Update/layout.txt", "new");
  fs::permissions(folder.path() / "Update/layout.txt", fs::perms::owner_read | fs::perms::owner_write);
  const std::wstring set_id = folder.Write("set-id", "old");
  // 06755 is 0755 plus the set-uid and set-gid bits.
  ASSERT_EQ(::chmod((folder.path() / "set-id").c_str(), 06755), 0);
  fs::create_symlink(folder.path() / "set-id", folder.path() / "link");
  // Given a link as source, CopyFileMode reports success but leaves the destination's mode alone.
  ASSERT_TRUE(CopyFileMode(folder.Path("link"), to));
  EXPECT_EQ(fs::status(folder.path() / "Update/layout.txt").permissions(),
            fs::perms::owner_read | fs::perms::owner_write)
      << "a link's target is not the installation's";
  ASSERT_TRUE(CopyFileMode(set_id, to));
  struct stat info {};
  ASSERT_EQ(::stat(WideToUtf8(to).c_str(), &info), 0);
  // Only the 0755 permission bits come across; set-uid and set-gid are dropped.
  EXPECT_EQ(info.st_mode & 07777, 0755u);
}

TEST(CopyFileTest, CopyAndItsNameAreOnDiskWhenItReturns) {
  TempFolder folder;
  std::wstring source = folder.Write("client.exe", "running client");
  fs::create_directories(folder.path() / "Backup");
  std::vector<Sync> synced;
  // Watched only around the call, so syncs made while setting up are not counted.
  g_synced = &synced;
  const bool copied = Files().CopyFile(source, folder.Path("Backup/client.exe"));
  g_synced = nullptr;
  ASSERT_TRUE(copied);
  EXPECT_EQ(folder.Read("Backup/client.exe"), "running client");
  EXPECT_TRUE(Synced(synced, folder.path() / "Backup/client.exe"));
  // The folder's sync puts the new name on disk as well as the data.
  EXPECT_TRUE(Synced(synced, folder.path() / "Backup"));
}

TEST(MoveFileTest, MovesAFileItCannotRead) {
  // An ordinary user, since root may read anything: another user under root, else the one running the test.
  const bool as_other_user = ::geteuid() == 0;
  if (as_other_user) {
    const std::string why_not = WhyNoOtherUser();
    if (!why_not.empty()) GTEST_SKIP() << why_not;
  }
  TempFolder folder(FolderOtherUserReaches());
  std::wstring source = folder.Write("locked.dat", "kept");
  fs::permissions(folder.path(), fs::perms::all);
  // Write only: the owner cannot read it, so the move must succeed without reading the data.
  fs::permissions(folder.path() / "locked.dat", fs::perms::owner_write);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Exit 2: could not switch user; 1: the move failed; 0: moved.
    if (as_other_user && !BecomeOtherUser()) ::_exit(2);
    ::_exit(Files().MoveFile(source, folder.Path("moved.dat")) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(fs::exists(folder.path() / "locked.dat"));
  // Read permission is added back only so the test can check the content.
  fs::permissions(folder.path() / "moved.dat", fs::perms::owner_read, fs::perm_options::add);
  EXPECT_EQ(folder.Read("moved.dat"), "kept");
}

TEST(MoveFileTest, MovedDataAndBothFoldersAreOnDiskWhenItReturns) {
  TempFolder folder;
  std::wstring source = folder.Write("Update/a.dll", "new");
  fs::create_directories(folder.path() / "bin");
  std::vector<Sync> synced;
  g_synced = &synced;
  const bool moved = Files().MoveFile(source, folder.Path("bin/a.dll"));
  g_synced = nullptr;
  ASSERT_TRUE(moved);
  // Matched by name, since nothing exists at Update/a.dll after the move.
  EXPECT_TRUE(Synced(synced, folder.path() / "Update/a.dll")) << "data before the rename";
  EXPECT_TRUE(Synced(synced, folder.path() / "bin"));
  EXPECT_TRUE(Synced(synced, folder.path() / "Update"));
}

TEST(MoveFileTest, NeverMovesAFolderButMovesALinkToOne) {
  TempFolder folder;
  folder.Write("data/layout.txt", "kept");
  fs::create_directory_symlink(folder.path() / "data", folder.path() / "link");
  // MoveFile and RenameFile are both run through a member pointer; each must refuse a folder with
  // EISDIR and leave it whole.
  for (auto move : {&FileSystem::MoveFile, &FileSystem::RenameFile}) {
    errno = 0;
    EXPECT_FALSE((Files().*move)(folder.Path("data"), folder.Path("Backup-data")));
    EXPECT_EQ(errno, EISDIR);
    EXPECT_EQ(folder.Read("data/layout.txt"), "kept");
    EXPECT_FALSE(fs::exists(folder.path() / "Backup-data"));
  }
  // A link to a folder is moved as the link itself.
  ASSERT_TRUE(Files().RenameFile(folder.Path("link"), folder.Path("moved-link")));
  EXPECT_TRUE(fs::is_symlink(folder.path() / "moved-link"));
  ASSERT_TRUE(Files().MoveFile(folder.Path("moved-link"), folder.Path("link")));
  EXPECT_TRUE(fs::is_symlink(folder.path() / "link"));
  EXPECT_EQ(folder.Read("data/layout.txt"), "kept");
}

// `folder` + "data" as a file system of its own of `bytes`, in this process's own mount namespace; nullopt with
// the reason where none can be made.
std::unique_ptr<SmallFileSystem> OtherFileSystem(const TempFolder& folder, std::uint64_t bytes, std::string& why_not) {
  // A non-empty result is the reason private mounts cannot be used.
  why_not = SmallFileSystem::UsePrivateMounts();
  if (!why_not.empty()) return nullptr;
  auto data = std::make_unique<SmallFileSystem>(folder.path() / "data", folder.path(), bytes);
  // Returned only while mounted; otherwise its reason is passed on.
  if (data->mounted()) return data;
  why_not = data->why_not();
  return nullptr;
}

// Sorted so comparisons do not depend on directory order.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(MoveFileTest, AcrossFileSystemsAFullDiskLeavesWhatStoodThereWithItsCause) {
  TempFolder folder;
  std::string why_not;
  auto data = OtherFileSystem(folder, 1 << 20, why_not);
  if (!data) GTEST_SKIP() << why_not;
  folder.Write("data/layout.txt", "release 1");
  // 3 MiB against a 1 MiB file system, so every transfer across runs out of space.
  const std::string big(3 << 20, 'x');
  const std::wstring source = folder.Write("Update/layout.txt", big);
  for (auto operation : {&FileSystem::MoveFile, &FileSystem::RenameFile, &FileSystem::CopyFile}) {
    errno = 0;
    // Each operation must fail with ENOSPC, keep the old destination and the source, and leave no
    // partial file beside it.
    EXPECT_FALSE((Files().*operation)(source, folder.Path("data/layout.txt")));
    EXPECT_EQ(errno, ENOSPC) << "not EIO";
    // Compared without printing: a megabyte of a cut copy says nothing more.
    EXPECT_TRUE(folder.Read("data/layout.txt") == "release 1");
    EXPECT_TRUE(folder.Read("Update/layout.txt") == big);
    EXPECT_EQ(Names(folder.path() / "data"), std::vector<std::string>{"layout.txt"}) << "nothing left beside";
  }
}

TEST(MoveFileTest, AcrossFileSystemsMovesTheFileWithItsModeAndALinkAsALink) {
  TempFolder folder;
  std::string why_not;
  auto data = OtherFileSystem(folder, 1 << 20, why_not);
  if (!data) GTEST_SKIP() << why_not;
  const std::wstring source = folder.Write("Update/run.sh", "release 2");
  fs::permissions(folder.path() / "Update/run.sh", fs::perms::owner_all | fs::perms::group_read);
  folder.Write("data/run.sh", "release 1");
  ASSERT_TRUE(Files().MoveFile(source, folder.Path("data/run.sh")));
  EXPECT_EQ(folder.Read("data/run.sh"), "release 2");
  // The mode (owner all, group read) is carried across file systems.
  EXPECT_EQ(fs::status(folder.path() / "data/run.sh").permissions(), fs::perms::owner_all | fs::perms::group_read);
  EXPECT_FALSE(fs::exists(folder.path() / "Update/run.sh"));

  folder.Write("outside", "not the installation's");
  fs::create_symlink(folder.path() / "outside", folder.path() / "Update/link");
  // A link to "nowhere" shows a link is moved without its target being read.
  fs::create_symlink("nowhere", folder.path() / "Update/dangling");
  for (const std::string name : {"link", "dangling"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(Files().RenameFile(folder.Path("Update/" + name), folder.Path("data/" + name)));
    ASSERT_TRUE(fs::is_symlink(fs::symlink_status(folder.path() / "data" / name)));
    // symlink_status, since exists() would follow the link.
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder.path() / "Update" / name)));
  }
  EXPECT_EQ(fs::read_symlink(folder.path() / "data/link"), folder.path() / "outside");
  EXPECT_EQ(fs::read_symlink(folder.path() / "data/dangling"), "nowhere");
  // Only the three moved names: nothing temporary left behind.
  EXPECT_EQ(Names(folder.path() / "data"), (std::vector<std::string>{"dangling", "link", "run.sh"}));
}

TEST(MoveFileTest, AcrossFileSystemsMovesAFileWhoseNameTakesEveryByte) {
  TempFolder folder;
  std::string why_not;
  auto data = OtherFileSystem(folder, 1 << 20, why_not);
  if (!data) GTEST_SKIP() << why_not;
  // 255 bytes is the longest name Linux allows, so any temporary name made by lengthening it could
  // not be created.
  const std::string longest(255, 'n');
  const std::wstring source = folder.Write("Update/" + longest, "release 2");
  ASSERT_TRUE(Files().MoveFile(source, folder.Path("data/" + longest))) << std::strerror(errno);
  EXPECT_EQ(folder.Read("data/" + longest), "release 2");
}

TEST(CopyFileTest, CopiesALinkAsALinkNeverWhatItLeadsTo) {
  TempFolder folder;
  folder.Write("outside", "a system program");
  fs::create_symlink(folder.path() / "outside", folder.path() / "client.exe");
  fs::create_directories(folder.path() / "Backup");
  ASSERT_TRUE(Files().CopyFile(folder.Path("client.exe"), folder.Path("Backup/client.exe")));
  ASSERT_TRUE(fs::is_symlink(fs::symlink_status(folder.path() / "Backup/client.exe")));
  EXPECT_EQ(fs::read_symlink(folder.path() / "Backup/client.exe"), folder.path() / "outside");
  ::mkfifo((folder.path() / "fifo").c_str(), 0600);
  errno = 0;
  EXPECT_FALSE(Files().CopyFile(folder.Path("fifo"), folder.Path("Backup/fifo"))) << "refused without waiting";
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(Names(folder.path() / "Backup"), std::vector<std::string>{"client.exe"});
}

TEST(RenameFileTest, RenamesWithoutWaitingForTheDiskUntilFlushed) {
  TempFolder folder;
  std::wstring source = folder.Write("Update/a.dll", "new");
  std::wstring destination = folder.Write("bin/a.dll", "old");
  std::vector<Sync> synced;
  g_synced = &synced;
  const bool renamed = Files().RenameFile(source, destination);
  // Taken right after the rename: RenameFile itself must sync nothing.
  const bool nothing_synced = synced.empty();
  const bool flushed = Files().FlushFile(destination) && Files().FlushFolder(folder.Path("bin"));
  g_synced = nullptr;
  ASSERT_TRUE(renamed);
  EXPECT_TRUE(nothing_synced);
  EXPECT_EQ(folder.Read("bin/a.dll"), "new");
  EXPECT_FALSE(fs::exists(folder.path() / "Update/a.dll"));
  EXPECT_TRUE(flushed);
  EXPECT_TRUE(Synced(synced, folder.path() / "bin/a.dll"));
  EXPECT_TRUE(Synced(synced, folder.path() / "bin"));
  // After the rename the source name is gone, so renaming or flushing it fails.
  EXPECT_FALSE(Files().RenameFile(source, destination)) << "the source is gone";
  EXPECT_FALSE(Files().FlushFile(source));
}

}  // namespace
}  // namespace zel

// Stands in for the C library's fsync() to see what reaches the disk.
extern "C" int fsync(int fd) {
  using Fsync = int (*)(int);
  // The C library's own fsync, found as the next definition after this one.
  static const auto real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
  if (zel::g_synced) {
    std::error_code error;
    struct stat info {};
    ::fstat(fd, &info);
    // Recorded only while a test watches.
    zel::g_synced->push_back(
        {std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error), info.st_dev, info.st_ino});
  }
  // The call always goes on to the real fsync, so its effect and result are unchanged.
  return real(fd);
}
