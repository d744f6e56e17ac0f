/*
 * Tests FileUpgrade, which replaces an installed release with files staged under Update/. prepare
 * takes the update list, the digest the server's file list had at download and the running
 * process's name. commit writes a journal (upgrade.txn), moves each installed file to Backup/ and
 * each new file into place, ending with filelists.xml, and rolls back if a step fails. recover
 * acts on a journal left by an interrupted run. The fixture points the program folder at
 * root_/app/, captures the log and lets retry pauses pass at once. FaultFileSystem rules, an
 * immutable flag and small or failing disks drive the failures.
 */
#include "updater/upgrade/file_upgrade.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

#include "platform/app/program_folder.h"
#include "platform/lock/locked_file.h"
#include "platform/text/wide_text.h"
#include "tests/platform/fs/fault_file_system.h"
#include "tests/support/log_capture.h"
#include "tests/support/paused_env.h"
#include "tests/support/small_file_system.h"
#include "tests/support/temp_folder.h"
#include "tests/updater/upgrade/release_fixture.h"
#include "updater/filelist/known_digests.h"

namespace zel {
namespace {

namespace fs = std::filesystem;
using Operation = FaultFileSystem::Operation;
using Order = std::vector<std::string>;

// The framed banner logged where replacement begins, with 55 asterisks on each side;
// kFramedRollback frames the rollback the same way.
const std::string kFramedStart = std::string(55, '*') + "开始更新文件" + std::string(55, '*');
// Another program's list, put in the place of the one that the download read.
constexpr char kOtherFileList[] = "<filelist ID=\"3\"/>";
const std::string kFramedRollback = std::string(55, '*') + "开始回退文件" + std::string(55, '*');

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  // The search resumes one character past each match, so overlapping occurrences count too.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class FileUpgradeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // program_ ends with "/" so relative names append directly. Where a folder's own path is
    // expected, the slash is cut off with substr(0, size - 1).
    program_ = WideToUtf8(root_.Path("app")) + "/";
    OverrideProgramFolder(Utf8ToWide(program_));
  }
  void TearDown() override { OverrideProgramFolder(L""); }

  std::string Log() const { return log_->Text(); }
  // At yields nullopt where the file is absent, so expectations can state that a file is gone.
  std::optional<std::string> At(const std::string& relative) const { return ReadFile(program_ + relative); }
  std::wstring Path(const std::string& relative) const { return Utf8ToWide(program_ + relative); }

  // Stages the two releases and readies `upgrade`; returns the files in the order it replaces them (the update
  // list's), without the file list, which always comes last.
  Order Prepare(FileUpgrade& upgrade, const std::vector<ReleaseFile>& files,
                const std::wstring& process_name = L"ZelClient.exe") {
    StageRelease(program_, files);
    FileMap list = MakeUpdateList(program_, files);
    Order order;
    // The update list's keys are full paths. Stripping program_ gives the relative name, e.g.
    // program_ + "bin/b.dll" becomes "bin/b.dll".
    for (const auto& [target, info] : list) order.push_back(WideToUtf8(target).substr(program_.size()));
    EXPECT_TRUE(upgrade.prepare(std::move(list), Md5Hex(kNewFileList), process_name).ok());
    return order;
  }

  TempFolder root_;
  std::string program_;
  // Optional, so a test that loops can emplace a fresh capture and read only its own case's
  // records.
  std::optional<LogCapture> log_{std::in_place};
  // Pauses pass at once: the tests that look at the pauses see them in their own.
  PausedEnv quick_;
};

// Expected content of a file: kOld is "old <relative>", kNew is "new <relative>", kTampered is
// "tampered", and kAbsent means no file.
enum class Content { kOld, kNew, kAbsent, kTampered };

// One row of CommitOutcomes. arrange alters the staged files before commit, and fault is installed
// only while commit runs. targets and updates give each file's expected content by replacement
// position, list gives the expected filelists.xml, records must each appear in the log, and cause
// is the expected status cause.
struct CommitCase {
  const char* name;
  std::function<void(const std::string& program, const Order& order)> arrange;
  std::function<FaultFileSystem::Rule(const std::string& program, const Order& order)> fault;
  bool result;
  Content targets[3];  // by position in the replacement order
  Content updates[3];
  const char* list;
  std::function<std::vector<std::string>(const std::string& program, const Order& order)> records;
  // What the window shows after "更新文件失败！"; empty for a success.
  std::function<std::string(const std::string& program, const Order& order)> cause;
};

std::optional<std::string> Expected(Content content, const std::string& relative) {
  switch (content) {
    case Content::kOld:
      return "old " + relative;
    case Content::kNew:
      return "new " + relative;
    case Content::kTampered:
      return "tampered";
    case Content::kAbsent:
      break;
  }
  return std::nullopt;
}

std::vector<CommitCase> CommitCases() {
  using C = Content;
  return {
      {"AllReplaced",
       nullptr,
       nullptr,
       true,
       {C::kNew, C::kNew, C::kNew},
       {C::kAbsent, C::kAbsent, C::kAbsent},
       kNewFileList,
       [](const std::string& program, const Order& order) {
         // A success logs, for the second file, its move to Backup/ and the new file's move in.
         // The list then moves the same way, and the journal is deleted last.
         return std::vector<std::string>{
             kFramedStart,
             "源文件：" + program + order[1] + " 移动到目标文件：" + program + "Backup/" + order[1] + " 成功！",
             "源文件：" + program + "Update/" + order[1] + " 移动到目标文件：" + program + order[1] + " 成功！",
             "源文件：" + program + "filelists.xml 移动到目标文件：" + program + "Backup/filelists.xml 成功！",
             "源文件：" + program + "Update/filelists.xml 移动到目标文件：" + program + "filelists.xml 成功！",
             " 删除目标文件：" + program + "upgrade.txn 成功！"};
       },
       [](const std::string&, const Order&) { return std::string(); }},
      {"SecondCannotMoveIn",
       nullptr,
       [](const std::string& program, const Order& order) -> FaultFileSystem::Rule {
         // Only the second new file's move into place is refused with EACCES, which is not
         // retried. The rollback returns the first file and the second's backup, and moves the new
         // files back to Update/.
         std::wstring refused = Utf8ToWide(program + "Update/" + order[1]);
         return [refused](Operation operation, const std::wstring& source, const std::wstring&) {
           return operation == Operation::kMove && source == refused ? EACCES : 0;
         };
       },
       false,
       {C::kOld, C::kOld, C::kOld},
       {C::kNew, C::kNew, C::kNew},
       kOldFileList,
       [](const std::string& program, const Order& order) {
         std::string failure = "源文件：" + program + "Update/" + order[1] + " 移动到目标文件：" + program + order[1] +
                               "错误，错误信息：Permission denied";
         return std::vector<std::string>{failure + "\r\n", kFramedRollback, "回退升级文件成功！",
                                         " 删除目标文件：" + program + "upgrade.txn 成功！"};
       },
       [](const std::string& program, const Order& order) {
         return "move " + program + "Update/" + order[1] + " to " + program + order[1] + ": Permission denied";
       }},
      {"SecondDigestDiffers",
       [](const std::string& program, const Order& order) { WriteFile(program + "Update/" + order[1], "tampered"); },
       nullptr,
       false,
       {C::kOld, C::kOld, C::kOld},
       {C::kNew, C::kTampered, C::kNew},
       kOldFileList,
       [](const std::string& program, const Order& order) {
         return std::vector<std::string>{program + "Update/" + order[1] + "文件MD5:" + WideToUtf8(Md5Hex("tampered")) +
                                             "升级文件不存在或者文件MD5不一致！",
                                         "回退升级文件成功！"};
       },
       [](const std::string& program, const Order& order) {
         return "升级文件不存在或者文件MD5不一致：" + program + "Update/" + order[1];
       }},
      {"SecondUpdateMissing",
       [](const std::string& program, const Order& order) { fs::remove(program + "Update/" + order[1]); },
       nullptr,
       false,
       {C::kOld, C::kOld, C::kOld},
       {C::kNew, C::kAbsent, C::kNew},
       kOldFileList,
       [](const std::string& program, const Order& order) {
         return std::vector<std::string>{program + "Update/" + order[1] + "文件MD5:升级文件不存在或者文件MD5不一致！"};
       },
       [](const std::string& program, const Order& order) {
         return "升级文件不存在或者文件MD5不一致：" + program + "Update/" + order[1];
       }},
      {"ServerListMissing",
       [](const std::string& program, const Order&) { fs::remove(program + "Update/filelists.xml"); },
       nullptr,
       false,
       {C::kOld, C::kOld, C::kOld},
       {C::kNew, C::kNew, C::kNew},
       kOldFileList,
       [](const std::string&, const Order&) { return std::vector<std::string>{kFramedStart}; },
       [](const std::string& program, const Order&) {
         return "缺少服务端文件列表：" + program + "Update/filelists.xml";
       }},
      {"ServerListReplacedSinceTheDownload",
       [](const std::string& program, const Order&) { WriteFile(program + "Update/filelists.xml", kOtherFileList); },
       nullptr,
       false,
       {C::kOld, C::kOld, C::kOld},
       {C::kNew, C::kNew, C::kNew},
       kOldFileList,
       [](const std::string&, const Order&) { return std::vector<std::string>{kFramedStart}; },
       [](const std::string& program, const Order&) {
         return "服务端文件列表在下载后被改动：" + program + "Update/filelists.xml 下载时MD5：" +
                WideToUtf8(Md5Hex(kNewFileList)) + " 现在MD5：" + WideToUtf8(Md5Hex(kOtherFileList));
       }},
      {"MovesCannotReachTheDisk",
       nullptr,
       [](const std::string&, const Order&) -> FaultFileSystem::Rule {
         return [](Operation operation, const std::wstring&, const std::wstring&) {
           // Every flush fails with EIO. The cause names the fsync of the program folder, without
           // its trailing slash; all files are rolled back and the journal is removed.
           return operation == Operation::kFlush ? EIO : 0;
         };
       },
       false,
       {C::kOld, C::kOld, C::kOld},
       {C::kNew, C::kNew, C::kNew},
       kOldFileList,
       [](const std::string& program, const Order&) {
         return std::vector<std::string>{"回退升级文件成功！", " 删除目标文件：" + program + "upgrade.txn 成功！"};
       },
       [](const std::string& program, const Order&) {
         return "fsync " + program.substr(0, program.size() - 1) + ": Input/output error";
       }},
      {"ListCannotMoveIn",
       nullptr,
       [](const std::string& program, const Order&) -> FaultFileSystem::Rule {
         std::wstring refused = Utf8ToWide(program + "Update/filelists.xml");
         return [refused](Operation operation, const std::wstring& source, const std::wstring&) {
           // The list's move in fails after all three files are in place. The rollback moves the
           // old list back from Backup/ as well as each file.
           return operation == Operation::kMove && source == refused ? EIO : 0;
         };
       },
       false,
       {C::kOld, C::kOld, C::kOld},
       {C::kNew, C::kNew, C::kNew},
       kOldFileList,
       [](const std::string& program, const Order&) {
         return std::vector<std::string>{
             "源文件：" + program + "Backup/filelists.xml 移动到目标文件：" + program + "filelists.xml 成功！",
             "回退升级文件成功！"};
       },
       [](const std::string& program, const Order&) {
         return "move " + program + "Update/filelists.xml to " + program + "filelists.xml: Input/output error";
       }},
  };
}

TEST_F(FileUpgradeTest, CommitOutcomes) {
  for (const auto& c : CommitCases()) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty root, a fresh log and a fresh FileUpgrade staging three files
    // at three depths.
    fs::remove_all(root_.path());
    log_.emplace();
    FileUpgrade upgrade(quick_);
    Order order = Prepare(upgrade, SampleRelease({"a.dll", "bin/b.dll", "bin/deep/c.dat"}));
    ASSERT_EQ(order.size(), 3u);
    if (c.arrange) c.arrange(program_, order);
    Status result;
    {
      // Rows without a rule install none. The block ends the rule before the checks, so the checks
      // see the real file system.
      std::optional<FaultFileSystem> fault;
      if (c.fault) fault.emplace(c.fault(program_, order));
      result = upgrade.commit();
    }
    EXPECT_EQ(result.ok(), c.result);
    EXPECT_EQ(result.cause(), c.cause(program_, order));
    // Every outcome in the table leaves the rollback finished and, just below, the journal
    // deleted.
    EXPECT_FALSE(upgrade.rollbackUnfinished());
    for (size_t i = 0; i < order.size(); ++i) {
      EXPECT_EQ(At(order[i]), Expected(c.targets[i], order[i])) << order[i];
      EXPECT_EQ(At("Update/" + order[i]), Expected(c.updates[i], order[i])) << order[i];
    }
    EXPECT_FALSE(fs::exists(program_ + "upgrade.txn"));
    EXPECT_EQ(At("filelists.xml"), c.list);
    std::string log = Log();
    for (const auto& record : c.records(program_, order)) EXPECT_NE(log.find(record), std::string::npos) << record;
  }
}

// When the process name matches a target, the old file is copied to Backup/ and then deleted.
// Where the delete fails with ETXTBSY, retried three times, the file is moved to Backup/ instead.
// Either way the new file takes the old one's mode.
TEST_F(FileUpgradeTest, RunningExecutableIsCopiedToItsBackupThenDeletedOrElseMoved) {
  for (bool delete_refused : {false, true}) {
    SCOPED_TRACE(delete_refused ? "delete refused" : "delete allowed");
    fs::remove_all(root_.path());
    log_.emplace();
    FileUpgrade upgrade(quick_);
    Prepare(upgrade, SampleRelease({"ZelClient.exe"}));
    // owner_all (0700) on the old executable lets the check below show that the new file gets the
    // same mode.
    fs::permissions(program_ + "ZelClient.exe", fs::perms::owner_all);
    const std::wstring running = Path("ZelClient.exe");
    bool result;
    {
      FaultFileSystem in_use([&](Operation operation, const std::wstring& path, const std::wstring&) {
        return delete_refused && operation == Operation::kDelete && path == running ? ETXTBSY : 0;
      });
      result = upgrade.commit().ok();
    }
    ASSERT_TRUE(result);
    EXPECT_EQ(At("ZelClient.exe"), "new ZelClient.exe");
    EXPECT_EQ(At("Backup/ZelClient.exe"), "old ZelClient.exe");
    // The new executable is as runnable as the one it replaced.
    EXPECT_EQ(fs::status(program_ + "ZelClient.exe").permissions(), fs::perms::owner_all);

    std::string log = Log();
    const std::string to_backup =
        program_ + "ZelClient.exe 复制到目标文件：" + program_ + "Backup/ZelClient.exe 成功！";
    EXPECT_EQ(Count(log, to_backup), 1u) << log;
    const std::string deleted = " 删除目标文件：" + program_ + "ZelClient.exe";
    const std::string moved = program_ + "ZelClient.exe 移动到目标文件：" + program_ + "Backup/ZelClient.exe 成功！";
    EXPECT_EQ(Count(log, deleted + " 成功！"), delete_refused ? 0u : 1u);
    // ETXTBSY is retried, so three failure records come before the fallback move.
    EXPECT_EQ(Count(log, deleted + "错误，错误信息：Text file busy"), delete_refused ? 3u : 0u);
    EXPECT_EQ(Count(log, moved), delete_refused ? 1u : 0u);
  }
}

TEST_F(FileUpgradeTest, OtherTargetsAreMovedNotCopied) {
  FileUpgrade upgrade(quick_);
  // The process name given names no file in this release, so the target takes the ordinary move to
  // Backup/ and nothing is copied.
  Prepare(upgrade, SampleRelease({"ZelWeb.exe"}), L"zelclient.exe");
  ASSERT_TRUE(upgrade.commit().ok());
  EXPECT_EQ(Count(Log(), "复制到目标文件"), 0u);
  EXPECT_EQ(At("Backup/ZelWeb.exe"), "old ZelWeb.exe");
}

// Backup/bin/a.dll already holds an earlier backup. It is renamed in the same folder to a.dll.bak.
// followed by eight digits, an underscore, six digits, another underscore and this process's id,
// and the new backup takes the plain name.
TEST_F(FileUpgradeTest, TakenBackupNameIsMovedAsideWithTimeAndProcess) {
  FileUpgrade upgrade(quick_);
  Prepare(upgrade, SampleRelease({"bin/a.dll"}));
  WriteFile(program_ + "Backup/bin/a.dll", "earlier backup");
  ASSERT_TRUE(upgrade.commit().ok());

  EXPECT_EQ(At("Backup/bin/a.dll"), "old bin/a.dll");
  std::regex aside("a\\.dll\\.bak\\.\\d{8}_\\d{6}_" + std::to_string(::getpid()));
  int found = 0;
  for (const auto& entry : fs::directory_iterator(program_ + "Backup/bin")) {
    if (!std::regex_match(entry.path().filename().string(), aside)) continue;
    ++found;
    EXPECT_EQ(ReadFile(entry.path().string()), "earlier backup");
  }
  EXPECT_EQ(found, 1);
}

// plugins/new.dll and fresh.dat have no installed predecessor. When the list's move fails, the
// rollback takes them out of the program folder and returns them to Update/.
TEST_F(FileUpgradeTest, FailedReplacementTakesTheFilesItAddedOutAgain) {
  FileUpgrade upgrade(quick_);
  Prepare(upgrade, SampleRelease({"a.dll"}, {"plugins/new.dll", "fresh.dat"}));
  const std::wstring server_list = Path("Update/filelists.xml");
  bool result;
  {
    FaultFileSystem fault([&](Operation operation, const std::wstring& source, const std::wstring&) {
      return operation == Operation::kMove && source == server_list ? EIO : 0;
    });
    result = upgrade.commit().ok();
  }
  EXPECT_FALSE(result);
  EXPECT_EQ(At("a.dll"), "old a.dll");
  EXPECT_EQ(At("plugins/new.dll"), std::nullopt);
  EXPECT_EQ(At("fresh.dat"), std::nullopt);
  EXPECT_EQ(At("Update/plugins/new.dll"), "new plugins/new.dll");
  EXPECT_EQ(At("Update/fresh.dat"), "new fresh.dat");
  EXPECT_EQ(At("filelists.xml"), kOldFileList);
  EXPECT_FALSE(fs::exists(program_ + "upgrade.txn"));
}

// data was a file when the list was made but is now a folder holding a user file. Moving it to
// Backup/ fails with EISDIR, so the commit fails. The folder stays, the files on either side stay
// or go back to old, and the new data stays in Update/.
TEST_F(FileUpgradeTest, FolderThatTookATargetsPlaceIsNeverMoved) {
  FileUpgrade upgrade(quick_);
  Prepare(upgrade, SampleRelease({"a.dll", "data", "z.dll"}));
  // Made after the list was read: the folder and what it holds stay where they are.
  fs::remove(program_ + "data");
  WriteFile(program_ + "data/layout.txt", "the user's");

  EXPECT_FALSE(upgrade.commit().ok());
  EXPECT_EQ(At("data/layout.txt"), "the user's");
  EXPECT_FALSE(fs::exists(program_ + "Backup/data"));
  EXPECT_EQ(At("a.dll"), "old a.dll");
  EXPECT_EQ(At("z.dll"), "old z.dll");
  EXPECT_EQ(At("Update/data"), "new data");
  EXPECT_EQ(At("filelists.xml"), kOldFileList);
  EXPECT_FALSE(fs::exists(program_ + "upgrade.txn"));
  EXPECT_NE(Log().find("错误，错误信息：Is a directory"), std::string::npos) << Log();
}

// A directory symlink stands where plugins/ must be made. The mkdir fails with ENOTDIR, the link's
// target stays empty, and the rest is rolled back.
TEST_F(FileUpgradeTest, LinkWhereANewFolderShouldBeFailsTheReplacement) {
  FileUpgrade upgrade(quick_);
  Prepare(upgrade, SampleRelease({"a.dll"}, {"plugins/new.dll"}));
  const fs::path outside = root_.path() / "outside";
  fs::create_directories(outside);
  fs::create_directory_symlink(outside, program_ + "plugins");
  EXPECT_EQ(upgrade.commit().cause(), "mkdir " + program_ + "plugins: Not a directory");
  EXPECT_TRUE(fs::is_empty(outside)) << "nothing written through the link";
  EXPECT_EQ(At("a.dll"), "old a.dll");
  EXPECT_EQ(At("filelists.xml"), kOldFileList);
  EXPECT_FALSE(fs::exists(program_ + "upgrade.txn"));
}

// A file new with the release is moved in with no Backup/ entry, while a replaced file's old copy
// lands in Backup/.
TEST_F(FileUpgradeTest, FileNewWithTheReleaseGetsNoBackup) {
  FileUpgrade upgrade(quick_);
  Prepare(upgrade, SampleRelease({"a.dll"}, {"plugins/new.dll"}));
  ASSERT_TRUE(upgrade.commit().ok());
  EXPECT_EQ(At("plugins/new.dll"), "new plugins/new.dll");
  EXPECT_FALSE(fs::exists(program_ + "Backup/plugins/new.dll"));
  EXPECT_EQ(At("Backup/a.dll"), "old a.dll");
}

TEST_F(FileUpgradeTest, UpdateFilesMatchListedDigestsWhateverTheCaseOfTheirLetters) {
  FileUpgrade upgrade(quick_);
  const std::vector<ReleaseFile> files = SampleRelease({"a.dll"}, {"bin/new.dll"});
  StageRelease(program_, files);
  FileMap list = MakeUpdateList(program_, files);
  // Upper-casing every listed digest must not fail the check, so digests are compared without
  // regard to letter case.
  for (auto& [target, info] : list) {
    std::transform(info.md5.begin(), info.md5.end(), info.md5.begin(), [](wchar_t c) { return std::towupper(c); });
  }
  ASSERT_TRUE(upgrade.prepare(std::move(list), Md5Hex(kNewFileList), L"ZelClient.exe").ok());
  Status result = upgrade.commit();
  ASSERT_TRUE(result.ok()) << result.cause();
  EXPECT_EQ(At("a.dll"), "new a.dll");
  EXPECT_EQ(At("bin/new.dll"), "new bin/new.dll");
  EXPECT_EQ(At("filelists.xml"), kNewFileList);
}

TEST_F(FileUpgradeTest, JournalIsOnDiskBeforeEachFileAndProgressFollowsTheFiles) {
  // Each file's done flag is changed in place; where that fails, the journal is written whole again.
  for (bool in_place : {true, false}) {
    SCOPED_TRACE(in_place ? "flag changed in place" : "journal written whole");
    fs::remove_all(root_.path());
    FileUpgrade upgrade(quick_);
    auto files = SampleRelease({"a.dll", "bin/bb.dll", "c/ccc.dll"});
    Order order = Prepare(upgrade, files);
    std::vector<std::pair<double, double>> progress;
    upgrade.setProgressCallback([&](double done, double total) { progress.emplace_back(done, total); });

    std::vector<std::string> journals;  // as found just before each file moves in
    {
      FaultFileSystem observer([&](Operation operation, const std::wstring& source, const std::wstring&) {
        if (operation == Operation::kOverwrite && !in_place) return EIO;
        // Only moves of the release's own files out of Update/ are observed, not the list's.
        if (operation == Operation::kMove && WideToUtf8(source).starts_with(program_ + "Update/") &&
            !WideToUtf8(source).ends_with("filelists.xml")) {
          journals.push_back(ReadFile(program_ + "upgrade.txn").value_or("<none>"));
        }
        return 0;
      });
      ASSERT_TRUE(upgrade.commit().ok());
    }

    ASSERT_EQ(journals.size(), 3u);
    for (size_t file = 0; file < 3; ++file) {
      std::string expected;
      for (size_t i = 0; i < 3; ++i) {
        expected += program_ + order[i] + "|" + program_ + "Backup/" + order[i] + "|" + program_ + "Update/" +
                    order[i] + "|" + (i < file ? "1" : "0") + "\r\n";
      }
      expected +=
          program_ + "filelists.xml|" + program_ + "Backup/filelists.xml|" + program_ + "Update/filelists.xml|0\r\n";
      EXPECT_EQ(journals[file], expected);
    }
    double total = 0;
    // The total is the sum of the new contents' sizes: "new a.dll" (9) + "new bin/bb.dll" (14) +
    // "new c/ccc.dll" (13) = 36. Each file's report adds its own size, and a fourth report after
    // the list gives (36, 36).
    for (const auto& file : files) total += static_cast<double>(file.new_content.size());
    ASSERT_EQ(progress.size(), 4u);
    double done = 0;
    for (size_t i = 0; i < 3; ++i) {
      done += static_cast<double>(("new " + order[i]).size());
      EXPECT_EQ(progress[i], std::make_pair(done, total));
    }
    EXPECT_EQ(progress[3], std::make_pair(total, total)) << "the list adds nothing";
  }
}

TEST_F(FileUpgradeTest, DigestTakenAtUnpackingStandsForAnUpdateFileOnlyWhileItIsUnchanged) {
  // The second file's remembered digest is set to text that no reading yields. While the file is
  // unchanged, commit takes the remembered value as it is, so the logged digest is that text. Once
  // the file has changed, commit reads the file again and logs its real digest. Both runs fail and
  // roll back.
  for (bool changed : {false, true}) {
    SCOPED_TRACE(changed ? "changed since" : "unchanged since");
    fs::remove_all(root_.path());
    log_.emplace();
    FileUpgrade upgrade(quick_);
    Order order = Prepare(upgrade, SampleRelease({"a.dll", "b.dll"}));
    const std::string second = program_ + "Update/" + order[1];
    KnownDigests known;
    for (const auto& relative : order) ASSERT_TRUE(ReadAndRememberFileMd5(Path("Update/" + relative), known).ok());
    // A digest that no reading of the file gives: the replacement takes it as it is, or reads the file.
    known[Utf8ToWide(second)].md5 = L"taken at unpacking";
    if (changed) WriteFile(second, "tampered after unpacking");
    upgrade.setKnownDigests(std::move(known));
    EXPECT_FALSE(upgrade.commit().ok());
    const std::string computed = changed ? WideToUtf8(Md5Hex("tampered after unpacking")) : "taken at unpacking";
    EXPECT_NE(Log().find(second + "文件MD5:" + computed + "升级文件不存在或者文件MD5不一致！"), std::string::npos)
        << Log();
    EXPECT_EQ(At(order[0]), "old " + order[0]) << "rolled back";
  }
}

TEST_F(FileUpgradeTest, UpdateFileThatCannotBeReadFailsWithItsReadErrorNotAsADigestThatDiffers) {
  FileUpgrade upgrade(quick_);
  Order order = Prepare(upgrade, SampleRelease({"a.dll", "b.dll"}));
  const std::string unreadable = program_ + "Update/" + order[1];
  // A folder at the update file's name makes reading it fail. The read error becomes the cause
  // instead of a digest mismatch, and nothing stays replaced.
  fs::remove(unreadable);
  fs::create_directory(unreadable);
  Status result = upgrade.commit();
  EXPECT_EQ(result.cause(), "read " + unreadable + ": Is a directory");
  EXPECT_EQ(Count(Log(), "升级文件不存在或者文件MD5不一致"), 0u) << Log();
  EXPECT_EQ(At(order[0]), "old " + order[0]);
  EXPECT_EQ(At(order[1]), "old " + order[1]);
  EXPECT_EQ(At("filelists.xml"), kOldFileList);
  EXPECT_FALSE(fs::exists(program_ + "upgrade.txn"));
}

TEST_F(FileUpgradeTest, JournalThatCannotBeWrittenStopsTheReplacementBeforeAnyFile) {
  FileUpgrade upgrade(quick_);
  Prepare(upgrade, SampleRelease({"a.dll", "b.dll"}, {"c.dll"}));
  int changes = 0;
  Status result;
  {
    // Writing the journal whole (kReplace) fails with ENOSPC. No move, copy or delete happens
    // afterwards, so every file is as prepared and c.dll never appears.
    FaultFileSystem full([&](Operation operation, const std::wstring&, const std::wstring&) {
      if (operation == Operation::kReplace) return ENOSPC;
      if (operation == Operation::kMove || operation == Operation::kCopy || operation == Operation::kDelete) ++changes;
      return 0;
    });
    result = upgrade.commit();
  }
  EXPECT_EQ(result.cause(), "write " + program_ + "upgrade.txn: No space left on device");
  EXPECT_EQ(changes, 0);
  for (const char* name : {"a.dll", "b.dll"}) {
    EXPECT_EQ(At(name), "old " + std::string(name));
    EXPECT_EQ(At("Update/" + std::string(name)), "new " + std::string(name));
  }
  EXPECT_EQ(At("c.dll"), std::nullopt);
  EXPECT_EQ(At("filelists.xml"), kOldFileList);
  EXPECT_FALSE(fs::exists(program_ + "upgrade.txn"));
  EXPECT_EQ(Count(Log(), "No space left on device"), 0u) << "the cause is the window's to write";
}

TEST_F(FileUpgradeTest, JournalThatCannotBeDeletedLeavesTheOldRelease) {
  FileUpgrade upgrade(quick_);
  Prepare(upgrade, SampleRelease({"a.dll"}));
  const std::wstring journal = Path("upgrade.txn");
  bool result;
  {
    FaultFileSystem stuck([&](Operation operation, const std::wstring& path, const std::wstring&) {
      // The journal's delete fails with EIO, so commit reports failure and leaves the old release.
      // recover on the remaining journal then finds the old files already in place.
      return operation == Operation::kDelete && path == journal ? EIO : 0;
    });
    result = upgrade.commit().ok();
  }
  EXPECT_FALSE(result);
  // The journal would roll the release back at the next start: the client starts on the old one already.
  EXPECT_EQ(At("filelists.xml"), kOldFileList);
  EXPECT_EQ(At("a.dll"), "old a.dll");
  FileUpgrade recovery(quick_);
  EXPECT_TRUE(recovery.recover().ok());
  EXPECT_EQ(At("a.dll"), "old a.dll");
}

TEST_F(FileUpgradeTest, EveryMoveIsOnDiskBeforeTheJournalGoes) {
  FileUpgrade upgrade(quick_);
  Order order = Prepare(upgrade, SampleRelease({"a.dll", "bin/b.dll"}, {"plugins/new.dll"}));
  struct Step {
    Operation operation;
    std::string first;
  };
  std::vector<Step> steps;
  {
    // Moves, flushes and deletes are recorded in the order they happen, with each operation's
    // first path.
    FaultFileSystem observer([&](Operation operation, const std::wstring& first, const std::wstring&) {
      if (operation == Operation::kMove || operation == Operation::kFlush || operation == Operation::kDelete) {
        steps.push_back({operation, WideToUtf8(first)});
      }
      return 0;
    });
    ASSERT_TRUE(upgrade.commit().ok());
  }
  auto position = [&](Operation operation, const std::string& first) {
    auto found = std::find_if(steps.begin(), steps.end(),
                              [&](const Step& step) { return step.operation == operation && step.first == first; });
    // Index of the first matching step, or -1 where there is none.
    return found == steps.end() ? -1 : static_cast<int>(found - steps.begin());
  };
  int last_move = -1;
  for (int i = 0; i < static_cast<int>(steps.size()); ++i) {
    if (steps[static_cast<size_t>(i)].operation == Operation::kMove) last_move = i;
  }
  const int journal_deleted = position(Operation::kDelete, program_ + "upgrade.txn");
  // The journal's delete comes after every move.
  ASSERT_GT(journal_deleted, last_move);
  // Each installed file reaches Backup/ on disk before any new file takes a name; every move is on disk before the
  // journal goes.
  auto flush_between = [&](int after, int before) {
    for (int i = after + 1; i < before; ++i) {
      if (steps[static_cast<size_t>(i)].operation == Operation::kFlush) return true;
    }
    return false;
  };
  int last_backup = -1;
  int first_new = static_cast<int>(steps.size());
  for (const auto& relative : order) {
    // backup is the installed file's move to Backup/, which a file added by the release lacks
    // (-1). placed is the new file's move out of Update/.
    const int backup = position(Operation::kMove, program_ + relative);
    const int placed = position(Operation::kMove, program_ + "Update/" + relative);
    SCOPED_TRACE(relative);
    ASSERT_GE(placed, 0);
    if (backup >= 0) last_backup = std::max(last_backup, backup);
    first_new = std::min(first_new, placed);
  }
  ASSERT_GE(last_backup, 0);
  // A flush lies between the last move to Backup/ and the first move of a new file into place.
  EXPECT_TRUE(flush_between(last_backup, first_new));
  // Each new file's content, and every folder whose entries it changed, after the moves and before the journal.
  const std::string root = program_.substr(0, program_.size() - 1);
  // These are the folders whose entries the moves changed: the program root, Update/ and its
  // subfolders that files left, and bin and plugins where files arrived. The list and each new
  // file's content are flushed too.
  std::vector<std::string> flushed = {root,  "Update",  "Update/bin",   "Update/plugins",
                                      "bin", "plugins", "filelists.xml"};
  for (const auto& relative : order) flushed.push_back(relative);
  for (const auto& path : flushed) {
    const std::string full = path == root ? root : program_ + path;
    SCOPED_TRACE(full);
    int at = -1;
    // Only flushes after the last move and before the journal's delete count; the last such flush
    // of each path is kept.
    for (int i = last_move + 1; i < journal_deleted; ++i) {
      const Step& step = steps[static_cast<size_t>(i)];
      if (step.operation == Operation::kFlush && step.first == full) at = i;
    }
    EXPECT_GE(at, 0);
  }
}

TEST_F(FileUpgradeTest, FoldersMadeOnTheWayReachTheDiskThroughTheirParents) {
  FileUpgrade upgrade(quick_);
  // Backup/deep/er/ and plugins/sub/ are made by the run; nothing else is moved into deep/ or plugins/.
  Prepare(upgrade, SampleRelease({"deep/er/x.dll"}, {"plugins/sub/new.dll"}));
  std::vector<std::pair<Operation, std::string>> steps;
  {
    FaultFileSystem observer([&](Operation operation, const std::wstring& first, const std::wstring&) {
      steps.emplace_back(operation, WideToUtf8(first));
      return 0;
    });
    ASSERT_TRUE(upgrade.commit().ok());
  }
  // first returns the index of the first matching step, or -1; count counts every match.
  auto first = [&](Operation operation, const std::string& path) {
    auto found = std::find(steps.begin(), steps.end(), std::make_pair(operation, path));
    return found == steps.end() ? -1 : static_cast<int>(found - steps.begin());
  };
  auto count = [&](Operation operation, const std::string& path) {
    return std::count(steps.begin(), steps.end(), std::make_pair(operation, path));
  };
  const int first_new = first(Operation::kMove, program_ + "Update/deep/er/x.dll");
  const int journal_deleted = first(Operation::kDelete, program_ + "upgrade.txn");
  ASSERT_GE(first_new, 0);
  ASSERT_GE(journal_deleted, 0);
  // A backup's new folders are on disk before any new file takes a name.
  for (const char* parent : {"Backup", "Backup/deep"}) {
    SCOPED_TRACE(parent);
    const int flushed = first(Operation::kFlush, program_ + parent);
    EXPECT_GE(flushed, 0);
    EXPECT_LT(flushed, first_new);
    EXPECT_EQ(count(Operation::kFlush, program_ + parent), 1) << "once per run";
  }
  // So are the new files' folders before the journal goes.
  const int flushed = first(Operation::kFlush, program_ + "plugins");
  EXPECT_GE(flushed, 0);
  EXPECT_LT(flushed, journal_deleted);
  EXPECT_EQ(count(Operation::kFlush, program_ + "plugins"), 1);
}

TEST_F(FileUpgradeTest, FailedRollbackLeavesTheJournalForTheNextStart) {
  FileUpgrade upgrade(quick_);
  Order order = Prepare(upgrade, SampleRelease({"a.dll", "b.dll", "c.dll"}));
  const std::wstring first_backup = Path("Backup/" + order[0]);
  const std::wstring second_update = Path("Update/" + order[1]);
  bool result;
  {
    FaultFileSystem fault([&](Operation operation, const std::wstring& source, const std::wstring&) {
      // The first file's move back from Backup/ and the second file's move in both fail with EIO.
      // The rollback therefore cannot finish, and the journal is kept.
      return operation == Operation::kMove && (source == first_backup || source == second_update) ? EIO : 0;
    });
    result = upgrade.commit().ok();
  }
  EXPECT_FALSE(result);
  ASSERT_TRUE(fs::exists(program_ + "upgrade.txn"));
  EXPECT_EQ(Count(Log(), "回退升级文件成功！"), 0u);

  // Four lines: three files and the list.
  ASSERT_EQ(ParseJournal(At("upgrade.txn").value_or("")).value().size(), 4u);
  FileUpgrade recovery(quick_);
  EXPECT_TRUE(recovery.recover().ok());
  EXPECT_FALSE(fs::exists(program_ + "upgrade.txn"));
  for (const auto& relative : order) {
    EXPECT_EQ(At(relative), "old " + relative);
    EXPECT_EQ(At("Update/" + relative), "new " + relative);
  }
}

// A single journal line for x.dll is paired with each arrangement of files that an interrupted run
// or recovery can leave. For example, a target equal to the Update/ copy is replaced by the
// backup, while a target matching neither copy ("installed") stays. A line with an empty backup
// path marks a file added by the release, and recovery takes it out to Update/.
TEST_F(FileUpgradeTest, RollbackRestoresWhatTheFilesShowReplaced) {
  struct Case {
    const char* name;
    bool added;  // journaled without a backup path: new with the release
    bool done;
    const char* target;  // what stands in place, if anything
    bool backup;         // old file in Backup/
    bool update;         // new file in Update/
    const char* expected_target;
    const char* expected_update;
  } cases[] = {
      {"DoneAndBackedUp", false, true, "new", true, false, "old", "new"},
      {"DoneBackupAlreadyRestored", false, true, nullptr, false, true, nullptr, "new"},
      {"ReplacedButNotYetJournaled", false, false, "new", true, false, "old", "new"},
      {"CaughtBetweenTheTwoMoves", false, false, nullptr, true, true, "old", "new"},
      {"NotStartedWithBackupFromEarlier", false, false, "installed", true, true, "installed", "new"},
      // A move across file systems cut short after its copy took the name: the file stands at both names.
      {"SetAsideAcrossFileSystemsCutShort", false, false, "old", true, true, "old", "new"},
      {"MovedInAcrossFileSystemsCutShort", false, false, "new", true, true, "old", "new"},
      {"DoneAndMovedBackAcrossFileSystemsCutShort", false, true, "new", true, true, "old", "new"},
      {"DoneAndRestoredAcrossFileSystemsCutShort", false, true, "old", true, true, "old", "new"},
      {"NotStarted", false, false, "new", false, true, "new", "new"},
      // A journal that names a backup for every file cannot tell which ones the release added.
      {"DoneWithoutPredecessor", false, true, "new", false, false, "new", nullptr},
      {"AddedAndDone", true, true, "new", false, false, nullptr, "new"},
      {"AddedButNotYetJournaled", true, false, "new", false, false, nullptr, "new"},
      {"AddedMoveAcrossFileSystemsCutShort", true, false, "new", false, true, nullptr, "new"},
      {"AddedNotStarted", true, false, nullptr, false, true, nullptr, "new"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root_.path());
    if (c.target) WriteFile(program_ + "x.dll", c.target);
    if (c.backup) WriteFile(program_ + "Backup/x.dll", "old");
    if (c.update) WriteFile(program_ + "Update/x.dll", "new");
    // JournalLine fields are target, backup (empty for an added file), update and done.
    const std::string journal =
        FormatJournal({{Path("x.dll"), c.added ? L"" : Path("Backup/x.dll"), Path("Update/x.dll"), c.done}});
    // A recovery stopped before its journal went runs again on the same lines and finds nothing more to do.
    for (int start = 0; start < 2; ++start) {
      WriteFile(program_ + "upgrade.txn", journal);
      FileUpgrade recovery(quick_);
      EXPECT_TRUE(recovery.recover().ok()) << start;
    }
    EXPECT_EQ(At("x.dll"), c.expected_target ? std::optional<std::string>(c.expected_target) : std::nullopt);
    EXPECT_EQ(At("Update/x.dll"), c.expected_update ? std::optional<std::string>(c.expected_update) : std::nullopt);
  }
}

// Makes a file immutable, as `chattr +i` does: not even root may rename or delete it. Where the file system has no
// such flag, the test's file system refuses every move of the file in the same way.
class ImmutableFile {
 public:
  explicit ImmutableFile(std::string path) : path_(std::move(path)) {}
  ~ImmutableFile() { Clear(); }
  // real_ records whether the flag itself could be set; set_ records that the file counts as
  // immutable either way.
  void Set() {
    real_ = SetFlag(true);
    set_ = true;
  }
  void Clear() {
    // The flag is cleared only where it was actually set, so Clear after a failed Set changes
    // nothing on disk.
    if (set_ && real_) SetFlag(false);
    set_ = false;
  }
  // The rule for what the file system has no flag for.
  int Refuse(Operation operation, const std::wstring& source, const std::wstring& destination) const {
    bool involved = source == Utf8ToWide(path_) || destination == Utf8ToWide(path_);
    // This applies only where the real flag could not be set: any move or delete with the file as
    // source or destination gets EPERM.
    return set_ && !real_ && (operation == Operation::kMove || operation == Operation::kDelete) && involved ? EPERM : 0;
  }

 private:
  // This reads the inode flags, adds or removes FS_IMMUTABLE_FL and writes them back. It returns
  // false where the file cannot be opened or either ioctl fails, as when the process may not
  // change the flag.
  bool SetFlag(bool on) {
    int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
  }

  std::string path_;
  bool set_ = false;
  bool real_ = false;
};

// Once the first file is in place it becomes immutable, and the third file's move in fails with
// EIO. The rollback cannot move the first file back (EPERM, not retried), goes on to restore the
// second, keeps the journal and reports one file not restored. A second prepare is refused with
// that cause and touches nothing. After Clear, recover finishes the rollback.
TEST_F(FileUpgradeTest, RollbackGoesOnPastAFileItCannotRestoreAndTheNextStartFinishesIt) {
  FileUpgrade upgrade(quick_);
  Order order = Prepare(upgrade, SampleRelease({"a.dll", "b.dll", "c.dll"}));
  // Halfway: the first file, already replaced, turns immutable; then the third cannot be replaced.
  ImmutableFile stuck(program_ + order[0]);
  const std::wstring second_update = Path("Update/" + order[1]);
  const std::wstring third_update = Path("Update/" + order[2]);
  Status result;
  {
    FaultFileSystem halfway([&](Operation operation, const std::wstring& source, const std::wstring& destination) {
      // The flag is set from inside the rule, at the second file's move, when the first file has
      // just been replaced.
      if (operation == Operation::kMove && source == second_update) stuck.Set();
      if (operation == Operation::kMove && source == third_update) return EIO;
      return stuck.Refuse(operation, source, destination);
    });
    result = upgrade.commit();
  }
  EXPECT_FALSE(result.ok());
  EXPECT_TRUE(upgrade.rollbackUnfinished());
  EXPECT_NE(result.cause().find("未能回退 1 个文件"), std::string::npos) << result.cause();
  EXPECT_EQ(At(order[0]), "new " + order[0]) << "cannot go back";
  EXPECT_EQ(At(order[1]), "old " + order[1]) << "went back although the one before could not";
  EXPECT_EQ(At(order[2]), "old " + order[2]);
  EXPECT_TRUE(fs::exists(program_ + "upgrade.txn")) << "kept for the next start";
  // EPERM is not retried, so the failure is logged exactly once.
  EXPECT_EQ(Count(Log(), "] 回退文件失败：" + program_ + order[0] + "，错误原因：move " + program_ + order[0] + " to " +
                             program_ + "Update/" + order[0] + ": Operation not permitted\r\n"),
            1u)
      << Log();
  EXPECT_EQ(Count(Log(), "回退升级文件成功！"), 0u);

  // Another upgrade before the rollback is finished touches nothing, and keeps the backups.
  {
    FaultFileSystem still([&](Operation operation, const std::wstring& source, const std::wstring& destination) {
      return stuck.Refuse(operation, source, destination);
    });
    FileUpgrade again(quick_);
    EXPECT_EQ(again
                  .prepare(MakeUpdateList(program_, SampleRelease({"a.dll", "b.dll", "c.dll"})), Md5Hex(kNewFileList),
                           L"ZelClient.exe")
                  .cause(),
              "未能回退 1 个文件");
    EXPECT_TRUE(again.rollbackUnfinished());
    EXPECT_TRUE(fs::exists(program_ + "upgrade.txn"));
    EXPECT_EQ(At("Backup/" + order[0]), "old " + order[0]);
    EXPECT_EQ(At(order[1]), "old " + order[1]);
  }

  // Once the file can move again, the next start's rollback finishes the work.
  stuck.Clear();
  FileUpgrade recovery(quick_);
  EXPECT_TRUE(recovery.recover().ok());
  for (const auto& relative : order) EXPECT_EQ(At(relative), "old " + relative);
  EXPECT_EQ(At("filelists.xml"), kOldFileList);
}

// a.dll goes back from Backup/ and added.dll, which has no backup path, is removed in every case.
// The journal is deleted only when nothing is left undone: a file stuck with EBUSY, or a line
// naming a file outside the program folder, keeps it.
TEST_F(FileUpgradeTest, RecoveryDeletesTheJournalOnlyOnceEveryEntryIsBack) {
  struct Case {
    const char* name;
    bool stuck;         // the new a.dll cannot be moved away
    bool line_outside;  // a second line names a file outside the program folder
    const char* cause;  // empty: success
    bool journal_kept;
  } cases[] = {
      {"AllBack", false, false, "", false},
      {"FileThatCannotGoBack", true, false, "未能回退 1 个文件", true},
      {"LineSkippedAsOutside", false, true, "升级记录中有 1 行超出程序目录，其文件未回退", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root_.path());
    log_.emplace();
    WriteFile(program_ + "a.dll", "new a.dll");
    WriteFile(program_ + "Backup/a.dll", "old a.dll");
    WriteFile(program_ + "added.dll", "new added.dll");
    std::vector<JournalLine> lines = {{Path("a.dll"), Path("Backup/a.dll"), Path("Update/a.dll"), true},
                                      {Path("added.dll"), L"", Path("Update/added.dll"), true}};
    // outside.dll lies in root_, beside the program folder rather than in it.
    if (c.line_outside) lines.push_back({root_.Path("outside.dll"), L"", Path("Update/o.dll"), true});
    WriteFile(program_ + "upgrade.txn", FormatJournal(lines));

    FileUpgrade recovery(quick_);
    Status recovered;
    {
      const std::wstring stuck = Path("a.dll");
      FaultFileSystem fault([&](Operation operation, const std::wstring& source, const std::wstring&) {
        return c.stuck && operation == Operation::kMove && source == stuck ? EBUSY : 0;
      });
      recovered = recovery.recover();
    }
    EXPECT_NE(recovered.cause().find(c.cause), std::string::npos) << recovered.cause();
    EXPECT_EQ(recovered.ok(), std::string(c.cause).empty());
    EXPECT_EQ(fs::exists(program_ + "upgrade.txn"), c.journal_kept);
    EXPECT_EQ(At("added.dll"), std::nullopt);
    if (c.journal_kept) continue;
    // What is put in a file's place afterwards is the user's: no later start takes it out again.
    EXPECT_EQ(At("a.dll"), "old a.dll");
    // With the journal gone, a later recover has nothing to act on, so a file the user makes again
    // survives.
    WriteFile(program_ + "added.dll", "made again by the user");
    FileUpgrade next_start;
    EXPECT_TRUE(next_start.recover().ok());
    EXPECT_EQ(At("added.dll"), "made again by the user");
  }
}

TEST_F(FileUpgradeTest, RecoveryEndsWithinItsBudgetSayingHowManyEntriesRemain) {
  EXPECT_EQ(FileUpgrade::kRecoveryBudget, std::chrono::seconds(30));
  // Ten files that stay locked for the whole start-up.
  std::vector<JournalLine> lines;
  // Each file is journaled as done, with the new copy in place and the old one in Backup/.
  for (int i = 0; i < 10; ++i) {
    const std::string name = "locked" + std::to_string(i) + ".dll";
    WriteFile(program_ + name, "new");
    WriteFile(program_ + "Backup/" + name, "old");
    lines.push_back({Path(name), Path("Backup/" + name), Path("Update/" + name), true});
  }
  WriteFile(program_ + "upgrade.txn", FormatJournal(lines));
  // Time passes only in the pauses, 2 and 4 s after the first and second attempt at each file.
  PausedEnv clock;
  FileUpgrade recovery(clock);
  int attempts = 0;
  Status recovered;
  {
    FaultFileSystem locked([&](Operation operation, const std::wstring&, const std::wstring&) {
      if (operation != Operation::kMove) return 0;
      ++attempts;
      return EBUSY;
    });
    recovered = recovery.recover();
  }
  EXPECT_FALSE(recovered.ok());
  EXPECT_TRUE(recovery.rollbackUnfinished());
  // Five files fill the 30 s; the sixth's first failure would pause past them.
  EXPECT_EQ(attempts, 5 * 3 + 1);
  EXPECT_EQ(clock.now, Env::Clock::time_point(std::chrono::seconds(30)));
  // Those it tried and those it had no time for.
  EXPECT_EQ(recovered.cause(), "启动时回退超出时限 30000 毫秒，还有 10 条升级记录未回退");
  EXPECT_TRUE(fs::exists(program_ + "upgrade.txn"));
  // Every old copy is still in Backup/ for the next start.
  for (const auto& line : lines) EXPECT_EQ(ReadFile(WideToUtf8(line.backup)), "old");
}

// `program_` + "data" as a file system of its own of `bytes`, in this process's own mount namespace; null with
// the reason where none can be made.
std::unique_ptr<SmallFileSystem> DataFileSystem(const TempFolder& root, const std::string& program, std::uint64_t bytes,
                                                std::string& why_not) {
  // An empty result means private mounts are in use; otherwise it holds the reason they are not.
  why_not = SmallFileSystem::UsePrivateMounts();
  if (!why_not.empty()) return nullptr;
  auto data = std::make_unique<SmallFileSystem>(program + "data", root.path(), bytes);
  if (data->mounted()) return data;
  why_not = data->why_not();
  return nullptr;
}

// data/ is a separate 1 MiB file system, so moving the 3 MiB new layout into it is a copy across
// file systems, and the copy runs out of space. ENOSPC is not retried, so there are no pauses and
// a single failure record. The cut-short copy is removed and both files are rolled back.
TEST_F(FileUpgradeTest, FullDiskInAMoveAcrossFileSystemsIsRolledBackWhole) {
  std::string why_not;
  auto data = DataFileSystem(root_, program_, 1 << 20, why_not);
  if (!data) GTEST_SKIP() << why_not;
  const std::vector<ReleaseFile> files = {{"ZelClient.exe", "old client", "new client"},
                                          {"data/layout.txt", "old layout", std::string(3 << 20, 'x')}};
  FileUpgrade upgrade(quick_);
  Prepare(upgrade, files);
  const Status committed = upgrade.commit();
  EXPECT_FALSE(committed.ok());
  EXPECT_NE(committed.cause().find("No space left on device"), std::string::npos) << committed.cause();
  // Compared without printing: a megabyte of a cut copy says nothing more.
  EXPECT_TRUE(At("data/layout.txt") == "old layout");
  EXPECT_EQ(At("ZelClient.exe"), "old client");
  EXPECT_EQ(At("filelists.xml"), kOldFileList);
  EXPECT_TRUE(At("Update/data/layout.txt") == files[1].new_content);
  EXPECT_FALSE(fs::exists(program_ + "upgrade.txn"));
  EXPECT_FALSE(upgrade.rollbackUnfinished());
  const std::string log = Log();
  EXPECT_EQ(Count(log, "data/layout.txt错误，错误信息：No space left on device"), 1u) << "a full disk stays full";
  EXPECT_EQ(Count(log, "Input/output error"), 0u);
  EXPECT_EQ(Count(log, "回退升级文件成功！"), 1u);
  EXPECT_TRUE(quick_.pauses.empty());
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(program_ + "data")) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"layout.txt"}) << "nothing left beside it";
}

// The mode of a file: its type and permission bits, never following a link.
mode_t ModeOf(const std::string& path) {
  struct stat info {};
  // A path that cannot be examined gives mode 0.
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

TEST_F(FileUpgradeTest, LinksAtTargetsAreSetAsideAsLinksAndNeverLendTheirMode) {
  // A set-ID program outside the installation, which links at two targets lead to: the running client's
  // executable and a data file.
  const std::string outside = WideToUtf8(root_.Path("outside-program"));
  WriteFile(outside, "a system program");
  // 06755 sets the set-user-ID and set-group-ID bits on rwxr-xr-x.
  ASSERT_EQ(::chmod(outside.c_str(), 06755), 0);
  const std::vector<ReleaseFile> files = SampleRelease({"ZelClient.exe", "data/layout.txt", "a.dll"});
  for (const bool failing : {false, true}) {
    SCOPED_TRACE(failing ? "rolled back" : "replaced");
    fs::remove_all(program_);
    FileUpgrade upgrade(quick_);
    StageRelease(program_, files);
    // Both targets are replaced by symlinks to the outside program after staging, before prepare
    // reads the list.
    for (const char* name : {"ZelClient.exe", "data/layout.txt"}) {
      fs::remove(program_ + name);
      fs::create_symlink(outside, program_ + name);
    }
    ASSERT_TRUE(upgrade.prepare(MakeUpdateList(program_, files), Md5Hex(kNewFileList), L"ZelClient.exe").ok());
    const std::wstring refused = Path("Update/a.dll");
    // When failing, moving a.dll in is refused with EACCES, which sends the replaced links back to
    // their names.
    FaultFileSystem fault([&](Operation operation, const std::wstring& source, const std::wstring&) {
      return failing && operation == Operation::kMove && source == refused ? EACCES : 0;
    });
    EXPECT_EQ(upgrade.commit().ok(), !failing);
    for (const std::string name : {"ZelClient.exe", "data/layout.txt"}) {
      SCOPED_TRACE(name);
      // A replaced link is found as a link under Backup/; a rolled-back link is back at its own
      // name.
      const std::string aside = program_ + (failing ? "" : "Backup/") + name;
      ASSERT_TRUE(fs::is_symlink(fs::symlink_status(aside))) << "what stood there is put aside as it was";
      EXPECT_EQ(fs::read_symlink(aside), outside);
      if (failing) continue;
      EXPECT_EQ(At(name), "new " + name);
      EXPECT_TRUE(S_ISREG(ModeOf(program_ + name)));
      // 07000 masks the set-user-ID, set-group-ID and sticky bits.
      EXPECT_EQ(ModeOf(program_ + name) & 07000, 0u) << "never set-ID";
    }
    EXPECT_EQ(ReadFile(outside), "a system program");
    EXPECT_EQ(ModeOf(outside) & 07777, 06755u);
  }
}

// A relative link to a missing file stands at the target. After the failed commit it is back at
// its name, pointing at the same text, although it leads nowhere.
TEST_F(FileUpgradeTest, RollbackPutsBackALinkThatLeadsNowhere) {
  const std::vector<ReleaseFile> files = SampleRelease({"data/layout.txt"});
  FileUpgrade upgrade(quick_);
  StageRelease(program_, files);
  fs::remove(program_ + "data/layout.txt");
  fs::create_symlink("layout-of-the-user.txt", program_ + "data/layout.txt");
  ASSERT_TRUE(upgrade.prepare(MakeUpdateList(program_, files), Md5Hex(kNewFileList), L"ZelClient.exe").ok());
  {
    // The replacement fails last, at the file list, after the link's name took the new file.
    const std::wstring refused = Path("Update/filelists.xml");
    FaultFileSystem fault([&](Operation operation, const std::wstring& source, const std::wstring&) {
      return operation == Operation::kMove && source == refused ? EACCES : 0;
    });
    EXPECT_FALSE(upgrade.commit().ok());
  }
  ASSERT_TRUE(fs::is_symlink(fs::symlink_status(program_ + "data/layout.txt")));
  EXPECT_EQ(fs::read_symlink(program_ + "data/layout.txt"), "layout-of-the-user.txt");
  EXPECT_EQ(At("filelists.xml"), kOldFileList);
  EXPECT_EQ(At("Update/data/layout.txt"), "new data/layout.txt");
  EXPECT_FALSE(fs::exists(program_ + "upgrade.txn"));
}

TEST_F(FileUpgradeTest, ErrorsThatCannotPassAreNotWaitedOnAndARunsRollbackHasItsBudget) {
  struct Case {
    const char* name;
    int replace_error;   // of each move after the third file's, into place or back
    int rollback_error;  // of each move back from Backup/
    std::chrono::seconds paused;
    const char* cause;
  } cases[] = {
      {"ReadOnly", EROFS, EROFS, std::chrono::seconds(0), "未能回退 41 个文件"},
      {"Failing", EIO, EIO, std::chrono::seconds(0), "未能回退 41 个文件"},
      {"FullDisk", ENOSPC, ENOSPC, std::chrono::seconds(0), "未能回退 41 个文件"},
      {"Refused", EPERM, EACCES, std::chrono::seconds(0), "未能回退 41 个文件"},
      // Files in use may be let go: each is tried three times, until the rollback's 30 s are spent.
      {"InUse", EIO, EBUSY, std::chrono::seconds(30), "回退超出时限 30000 毫秒，还有 "},
  };
  std::vector<std::string> relatives;
  for (int i = 0; i < 40; ++i) relatives.push_back("file" + std::to_string(100 + i) + ".dll");
  const std::vector<ReleaseFile> files = SampleRelease(relatives);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(program_);
    PausedEnv clock;
    FileUpgrade upgrade(clock);
    const Order order = Prepare(upgrade, files);
    // The installation's file system fails a few files into the replacement.
    int moved_in = 0;
    Status committed;
    {
      FaultFileSystem fault([&](Operation operation, const std::wstring& source, const std::wstring&) {
        if (operation != Operation::kMove) return 0;
        const std::string from = WideToUtf8(source);
        // The first three new files move in. From the fourth on, moves in fail with replace_error,
        // and moves back from Backup/ fail with rollback_error.
        if (from.rfind(program_ + "Backup/", 0) == 0) return moved_in > 3 ? c.rollback_error : 0;
        if (from.rfind(program_ + "Update/", 0) != 0) return 0;
        return ++moved_in > 3 ? c.replace_error : 0;
      });
      committed = upgrade.commit();
    }
    EXPECT_FALSE(committed.ok());
    EXPECT_NE(committed.cause().find(c.cause), std::string::npos) << committed.cause();
    EXPECT_TRUE(upgrade.rollbackUnfinished());
    // The clock starts at time_point zero, so this difference is the total time paused. Errors
    // that cannot pass add no pause; EBUSY's retries use exactly the 30 s budget.
    EXPECT_EQ(clock.now - Env::Clock::time_point(), c.paused);
    EXPECT_TRUE(fs::exists(program_ + "upgrade.txn")) << "the next start finishes the rollback";
    FileUpgrade next_start(quick_);
    // With the faults gone, the next start's recovery restores every file.
    EXPECT_TRUE(next_start.recover().ok());
    for (const auto& relative : order) EXPECT_EQ(At(relative), "old " + relative);
  }
}

// An ext4 file system in a loop device mounted at a folder, in this process's own mount namespace, that a test
// makes fail as a dying disk does; unmounted when destroyed. where why_not() is not empty, none could be made.
class FailingDisk {
 public:
  enum class Failure { kShutDown, kJournalAborted };

  // A 32 MiB image made in image_folder is formatted as ext4 and loop-mounted at mount_point
  // within the private mount namespace. If any step fails, why_not_ is set and nothing is mounted.
  FailingDisk(const fs::path& mount_point, const fs::path& image_folder) : mount_point_(mount_point) {
    why_not_ = SmallFileSystem::UsePrivateMounts();
    if (!why_not_.empty()) return;
    fs::create_directories(mount_point);
    const std::string image = (image_folder / "disk.ext4").string();
    const std::string quiet = " >/dev/null 2>&1";
    if (std::system(("truncate -s 32M '" + image + "'" + quiet).c_str()) != 0 ||
        std::system(("mkfs.ext4 -q -F '" + image + "'" + quiet).c_str()) != 0 ||
        std::system(("mount -o loop '" + image + "' '" + mount_point.string() + "'" + quiet).c_str()) != 0) {
      why_not_ = "no ext4 file system in a loop device (loop devices or mkfs.ext4 unavailable)";
      return;
    }
    mounted_ = true;
  }
  ~FailingDisk() {
    // MNT_DETACH detaches the mount even if files on it are still open.
    if (mounted_) ::umount2(mount_point_.c_str(), MNT_DETACH);
  }
  FailingDisk(const FailingDisk&) = delete;
  FailingDisk& operator=(const FailingDisk&) = delete;

  const std::string& why_not() const { return why_not_; }

  // From now on every change fails: EIO once shut down, EROFS once its journal is aborted.
  bool Fail(Failure failure) {
    if (failure == Failure::kJournalAborted) {
      return ::mount(nullptr, mount_point_.c_str(), nullptr, MS_REMOUNT, "abort") == 0;
    }
    constexpr unsigned long kShutdown = _IOR('X', 125, std::uint32_t);  // EXT4_IOC_SHUTDOWN
    std::uint32_t without_flushing_the_log = 2;
    const int fd = ::open(mount_point_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool shut = fd >= 0 && ::ioctl(fd, kShutdown, &without_flushing_the_log) == 0;
    if (fd >= 0) ::close(fd);
    return shut;
  }

 private:
  fs::path mount_point_;
  bool mounted_ = false;
  std::string why_not_;
};

TEST_F(FileUpgradeTest, ADiskThatFailsAFewFilesIntoTheReplacementEndsItWithoutWaiting) {
  struct Case {
    const char* name;
    FailingDisk::Failure failure;
    const char* cause;
  } cases[] = {
      {"ShutDown", FailingDisk::Failure::kShutDown, "Input/output error"},
      {"JournalAborted", FailingDisk::Failure::kJournalAborted, "Read-only file system"},
  };
  std::vector<std::string> relatives;
  for (int i = 0; i < 40; ++i) relatives.push_back("file" + std::to_string(100 + i) + ".dll");
  const std::vector<ReleaseFile> files = SampleRelease(relatives);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder image_folder;
    // The program folder itself is the mount point, so every target, backup and update file sits
    // on the failing disk.
    FailingDisk disk(program_, image_folder.path());
    if (!disk.why_not().empty()) GTEST_SKIP() << disk.why_not();
    log_.emplace();
    PausedEnv clock;
    FileUpgrade upgrade(clock);
    Prepare(upgrade, files);
    int moved_in = 0;
    bool failed = false;
    Status committed;
    {
      FaultFileSystem fault([&](Operation operation, const std::wstring& source, const std::wstring&) {
        if (operation == Operation::kMove && WideToUtf8(source).rfind(program_ + "Update/", 0) == 0 &&
            ++moved_in == 4) {
          failed = disk.Fail(c.failure);
        }
        return 0;
      });
      committed = upgrade.commit();
    }
    ASSERT_TRUE(failed) << "the disk could not be made to fail";
    EXPECT_FALSE(committed.ok());
    EXPECT_NE(committed.cause().find(c.cause), std::string::npos) << committed.cause();
    EXPECT_TRUE(upgrade.rollbackUnfinished());
    EXPECT_TRUE(clock.pauses.empty()) << clock.pauses.size() << " pauses";
    // One attempt at each operation: no record of a failed attempt comes twice.
    std::istringstream log(Log());
    std::set<std::string> attempts;
    std::size_t failures = 0;
    for (std::string line; std::getline(log, line);) {
      const std::size_t operation = line.find("[FileMover::");
      if (operation == std::string::npos || line.find("错误信息：") == std::string::npos) continue;
      ++failures;
      attempts.insert(line.substr(operation));
    }
    EXPECT_GT(failures, 0u);
    EXPECT_EQ(attempts.size(), failures);
  }
}

TEST_F(FileUpgradeTest, JournalLinesLeadingOutsideTheProgramFolderAreSkipped) {
  const std::string outside = WideToUtf8(root_.Path("outside")) + "/";
  for (const char* name : {"x.dll", "y.dll", "z.dll", "w.dll"}) WriteFile(outside + name, "not ours");
  WriteFile(outside + "backup.dll", "not ours either");
  WriteFile(program_ + "a.dll", "new a.dll");
  fs::create_symlink(outside, program_ + "link");
  WriteFile(program_ + "Backup/a.dll", "old a.dll");
  // Five lines lead outside: an absolute outside target, a target climbing out through "..", a
  // target through a symlink to an outside folder, a backup outside, and an update path outside.
  // Only the a.dll line is acted on, and the journal is kept.
  const std::vector<JournalLine> lines = {
      {Utf8ToWide(outside + "x.dll"), Path("Backup/x.dll"), Path("Update/x.dll"), true},
      {Path("sub/../../outside/y.dll"), Path("Backup/y.dll"), Path("Update/y.dll"), true},
      {Path("link/z.dll"), Path("Backup/z.dll"), Path("Update/z.dll"), true},
      {Path("w.dll"), Utf8ToWide(outside + "backup.dll"), Path("Update/w.dll"), true},
      {Path("v.dll"), Path("Backup/v.dll"), Utf8ToWide(outside + "w.dll"), true},
      {Path("a.dll"), Path("Backup/a.dll"), Path("Update/a.dll"), true},
  };
  WriteFile(program_ + "upgrade.txn", FormatJournal(lines));

  FileUpgrade recovery(quick_);
  EXPECT_EQ(recovery.recover().cause(), "升级记录中有 5 行超出程序目录，其文件未回退");
  EXPECT_TRUE(recovery.rollbackUnfinished());
  EXPECT_TRUE(fs::exists(program_ + "upgrade.txn")) << "kept until someone looks at it";
  EXPECT_EQ(At("a.dll"), "old a.dll");
  for (const char* name : {"x.dll", "y.dll", "z.dll", "w.dll"}) {
    EXPECT_EQ(ReadFile(outside + name), "not ours") << name;
  }
  EXPECT_EQ(ReadFile(outside + "backup.dll"), "not ours either");
}

TEST_F(FileUpgradeTest, RecoveryKeepsAJournalOverItsCaps) {
  fs::create_directories(program_);
  {
    std::ofstream journal(program_ + "upgrade.txn", std::ios::binary);
    // 100002 lines, one more than the cap of 100001 that the cause names; recovery refuses with
    // kTooLarge before acting on any line.
    for (int i = 0; i < 100002; ++i) journal << program_ << "t|" << program_ << "b|" << program_ << "u|1\r\n";
  }
  FileUpgrade recovery(quick_);
  Status recovered = recovery.recover();
  EXPECT_EQ(recovered.code(), StatusCode::kTooLarge);
  EXPECT_EQ(recovered.cause(), "读取升级记录失败：" + program_ + "upgrade.txn: 升级记录超过 100001 行");
  EXPECT_TRUE(recovery.rollbackUnfinished());
  EXPECT_TRUE(fs::exists(program_ + "upgrade.txn"));
  EXPECT_EQ(Count(Log(), "开始回退文件"), 0u) << "nothing acted on";
}

TEST_F(FileUpgradeTest, PrepareMakesTheFoldersAndEmptiesTheBackups) {
  WriteFile(program_ + "Backup/old/leftover.dll", "x");
  FileUpgrade upgrade(quick_);
  // An empty update list is still prepared: Update/ and Backup/ are made and Backup/ is emptied.
  // commit on the empty list fails with its own cause and writes no journal.
  EXPECT_TRUE(upgrade.prepare({}, Md5Hex(kNewFileList), L"ZelClient.exe").ok());
  EXPECT_TRUE(fs::is_directory(program_ + "Update"));
  EXPECT_TRUE(fs::is_directory(program_ + "Backup"));
  EXPECT_TRUE(fs::is_empty(program_ + "Backup"));
  EXPECT_EQ(upgrade.commit().cause(), "升级文件列表为空");
  EXPECT_FALSE(fs::exists(program_ + "upgrade.txn"));
}

TEST_F(FileUpgradeTest, PrepareFailsWhereItsOwnFolderCannotBe) {
  for (const std::string own : {"Update", "Backup"}) {
    SCOPED_TRACE(own);
    fs::remove_all(root_.path());
    // A regular file at Update/ or Backup/'s name makes the folder's mkdir fail with ENOTDIR.
    // prepare fails and the file is kept.
    WriteFile(program_ + own, "the user's");
    FileUpgrade upgrade(quick_);
    EXPECT_EQ(
        upgrade.prepare(MakeUpdateList(program_, SampleRelease({"a.dll"})), Md5Hex(kNewFileList), L"ZelClient.exe")
            .cause(),
        "升级目录不可用：" + program_ + own + ": mkdir " + program_ + own + ": Not a directory");
    EXPECT_EQ(At(own), "the user's") << "never removed";
  }
}

TEST_F(FileUpgradeTest, PrepareRestoresAnInterruptedRunBeforeEmptyingTheBackups) {
  // An earlier run moved a.dll to its backup and was stopped before the new file moved in.
  WriteFile(program_ + "Backup/a.dll", "old a.dll");
  WriteFile(program_ + "Update/a.dll", "new a.dll");
  // A line not yet done, with the old file in Backup/ and nothing at the target. prepare first
  // restores a.dll from it and deletes the journal, and only then empties Backup/.
  WriteFile(program_ + "upgrade.txn",
            FormatJournal({{Path("a.dll"), Path("Backup/a.dll"), Path("Update/a.dll"), false}}));

  FileUpgrade upgrade(quick_);
  EXPECT_TRUE(upgrade.prepare({}, Md5Hex(kNewFileList), L"ZelClient.exe").ok());
  EXPECT_EQ(At("a.dll"), "old a.dll");
  EXPECT_FALSE(fs::exists(program_ + "upgrade.txn")) << "no later start acts on it again";
  EXPECT_TRUE(fs::is_empty(program_ + "Backup"));
}

TEST_F(FileUpgradeTest, JournalThatCannotBeReadOrThatAnotherRunHoldsIsKeptWithTheBackups) {
  // An interrupted run, or one still replacing: a.dll is new, its only old copy is in Backup/.
  const std::string journal = program_ + "upgrade.txn";
  LockedFile replacing;
  struct Case {
    const char* what;
    std::function<void()> arrange;
    StatusCode code;
    std::string cause;
  } cases[] = {
      {"HeldByTheRunThatIsReplacing",
       [&] { ASSERT_EQ(replacing.Lock(Utf8ToWide(journal)), LockedFile::Result::kLocked); }, StatusCode::kRefused,
       "升级记录正被另一个升级程序使用：" + journal},
      {"AFolderAtItsName",
       [&] {
         fs::remove(journal);
         fs::create_directory(journal);
       },
       StatusCode::kIoError, "读取升级记录失败：" + journal + ": Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root_.path());
    log_.emplace();
    WriteFile(program_ + "a.dll", "new a.dll");
    WriteFile(program_ + "Backup/a.dll", "old a.dll");
    WriteFile(journal, FormatJournal({{Path("a.dll"), Path("Backup/a.dll"), Path("Update/a.dll"), true}}));
    c.arrange();

    FileUpgrade upgrade(quick_);
    Status prepared =
        upgrade.prepare(MakeUpdateList(program_, SampleRelease({"b.dll"})), Md5Hex(kNewFileList), L"ZelClient.exe");
    EXPECT_EQ(prepared.code(), c.code);
    EXPECT_EQ(prepared.cause(), c.cause);
    FileUpgrade start(quick_);
    EXPECT_EQ(start.recover().cause(), c.cause);
    EXPECT_TRUE(fs::exists(journal));
    EXPECT_EQ(At("Backup/a.dll"), "old a.dll");
    EXPECT_EQ(At("a.dll"), "new a.dll");
    EXPECT_EQ(Count(Log(), "开始回退文件"), 0u) << "nothing acted on";
    // The lock is released at the end of each case so the next case's journal is not held.
    replacing.Release();
  }
}

TEST_F(FileUpgradeTest, EntriesThatWouldLeaveTheProgramFolderAreRefused) {
  struct Case {
    const wchar_t* localpath;
    const wchar_t* name;
    // Entries refused: ".." in localpath or in name, an empty name, a "|" (the journal's field
    // separator), a CRLF (its line end), and a key naming a file outside the program folder.
    // commit refuses before any file moves, naming the key, and writes no journal.
    const char* key;  // below the test's folder, when the list's key is not the one that localpath and name give
  } cases[] = {
      {L"/../", L"evil.so", nullptr}, {L"/", L"../evil.so", nullptr}, {L"/bin/", L"", nullptr},
      {L"/", L"a|b.dll", nullptr},    {L"/", L"a\r\nb.dll", nullptr}, {L"/", L"a.dll", "elsewhere/a.dll"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(WideToUtf8(std::wstring(c.localpath) + c.name));
    fs::remove_all(root_.path());
    StageRelease(program_, SampleRelease({"a.dll"}));
    FileMap updates = MakeUpdateList(program_, SampleRelease({"a.dll"}));
    FileInfo bad;
    bad.localpath = c.localpath;
    bad.name = c.name;
    const std::wstring key =
        c.key ? root_.Write(c.key, "not ours") : Path("").substr(0, program_.size() - 1) + c.localpath + c.name;
    updates[key] = bad;

    FileUpgrade upgrade(quick_);
    ASSERT_TRUE(upgrade.prepare(updates, Md5Hex(kNewFileList), L"ZelClient.exe").ok());
    EXPECT_EQ(upgrade.commit().cause(), "升级文件路径不合法：" + WideToUtf8(key));
    EXPECT_EQ(At("a.dll"), "old a.dll");
    if (c.key) {
      EXPECT_EQ(root_.Read(c.key), "not ours");
    }
    EXPECT_FALSE(fs::exists(program_ + "upgrade.txn"));
  }
}

}  // namespace
}  // namespace zel
