/*
 * Checks the upgrade journal, a text file with one line for each replaced file. Each line holds a
 * target, a backup and an update path plus a done flag, written as UTF-8, split by '|' and ended
 * with CR LF. FormatJournal and ParseJournal turn entry lists into text and back. UpgradeJournal
 * writes a whole list, marks lines done one at a time, and loads a file; loading drops lines whose
 * paths leave the program folder and refuses files over the size or line caps and files that are
 * not regular. FaultFileSystem makes chosen file operations fail, so one test runs the same steps
 * with and without in-place writes.
 */
#include "updater/upgrade/upgrade_journal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/text/wide_text.h"
#include "tests/platform/fs/fault_file_system.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"

namespace zel {
namespace {

// Non-ASCII characters, a space and both flag values show that paths are stored as raw UTF-8
// bytes, with no escaping or quoting.
TEST(UpgradeJournalTest, LinesAreUtf8WithCrLfAndRoundTrip) {
  std::vector<JournalLine> entries = {
      {L"/opt/应用/a b.dll", L"/opt/应用/Backup/a b.dll", L"/opt/应用/Update/a b.dll", true},
      {L"/opt/app/bin/ü.dat", L"/opt/app/Backup/bin/ü.dat", L"/opt/app/Update/bin/ü.dat", false},
  };
  std::string text = FormatJournal(entries);
  EXPECT_EQ(text,
            "/opt/应用/a b.dll|/opt/应用/Backup/a b.dll|/opt/应用/Update/a b.dll|1\r\n"
            "/opt/app/bin/ü.dat|/opt/app/Backup/bin/ü.dat|/opt/app/Update/bin/ü.dat|0\r\n");
  // Parsing the formatted text must give back equal entries, done flags included.
  EXPECT_EQ(ParseJournal(text).value(), entries);
  // An empty list formats to empty text, with no trailing line end.
  EXPECT_EQ(FormatJournal({}), "");
}

TEST(UpgradeJournalTest, MarkingEntriesDoneGivesTheJournalWrittenWhole) {
  // Each flag is changed in place; where that fails, the journal is written whole again.
  for (bool in_place : {true, false}) {
    SCOPED_TRACE(in_place ? "flag changed in place" : "journal written whole");
    TempFolder folder;
    std::vector<JournalLine> entries = {
        {L"/opt/应用/a.dll", L"/opt/应用/Backup/a.dll", L"/opt/应用/Update/a.dll", false},
        {L"/opt/应用/new.dll", L"", L"/opt/应用/Update/new.dll", false},
        {L"/opt/应用/filelists.xml", L"/opt/应用/Backup/filelists.xml", L"/opt/应用/Update/filelists.xml", false},
    };
    // The first write happens before the FaultFileSystem below is built, so it succeeds in both
    // passes and only markDone meets the injected failure.
    UpgradeJournal journal(folder.Path("upgrade.txn"));
    ASSERT_TRUE(journal.write(entries).ok());
    EXPECT_EQ(folder.Read("upgrade.txn"), FormatJournal(entries));
    // In the second pass every overwrite fails with EIO, so the flag cannot be changed in place
    // and markDone has to write the whole file again.
    FaultFileSystem overwrite([&](FaultFileSystem::Operation operation, const std::wstring&, const std::wstring&) {
      return operation == FaultFileSystem::Operation::kOverwrite && !in_place ? EIO : 0;
    });
    // After call i, the file and lines() must both show flags 0..i set and the rest unset,
    // whichever path markDone took.
    for (std::size_t i = 0; i < entries.size(); ++i) {
      journal.markDone(i);
      entries[i].done = true;
      EXPECT_EQ(folder.Read("upgrade.txn"), FormatJournal(entries)) << i;
      EXPECT_TRUE(journal.lines()[i].done);
    }
  }
}

TEST(UpgradeJournalTest, JournalThatCannotBeWrittenSaysWhy) {
  TempFolder folder;
  UpgradeJournal journal(folder.Path("upgrade.txn"));
  // Only kReplace fails, so the error comes from writing the whole file, and its cause names the
  // operation, the journal's path and the system text for ENOSPC.
  FaultFileSystem full([](FaultFileSystem::Operation operation, const std::wstring&, const std::wstring&) {
    return operation == FaultFileSystem::Operation::kReplace ? ENOSPC : 0;
  });
  EXPECT_EQ(journal.write({{L"/t", L"/b", L"/u", false}}).cause(),
            "write " + folder.path().string() + "/upgrade.txn: No space left on device");
}

TEST(UpgradeJournalTest, LoadKeepsOnlyLinesInsideTheProgramFolder) {
  TempFolder root;
  // Real folders are created so that ".." and symbolic links have something to resolve against.
  const std::string program = root.path().string() + "/app/";
  const std::string outside = root.path().string() + "/outside/";
  std::filesystem::create_directories(outside);
  std::filesystem::create_directories(program);
  // "link" lies inside the program folder but points outside it, so "link/z.dll" looks inside by
  // its text and resolves outside.
  std::filesystem::create_directory_symlink(outside, program + "link");
  auto at = [&](const std::string& relative) { return Utf8ToWide(program + relative); };
  // Each of the first five lines puts one path outside the folder: the target directly, the target
  // through "..", the target through the link, the backup and the update. The last two stay
  // inside, and the last has an empty backup, which is allowed.
  const std::vector<JournalLine> lines = {
      {Utf8ToWide(outside + "x.dll"), at("Backup/x.dll"), at("Update/x.dll"), true},
      {at("sub/../../outside/y.dll"), at("Backup/y.dll"), at("Update/y.dll"), true},
      {at("link/z.dll"), at("Backup/z.dll"), at("Update/z.dll"), true},
      {at("w.dll"), Utf8ToWide(outside + "backup.dll"), at("Update/w.dll"), true},
      {at("v.dll"), at("Backup/v.dll"), Utf8ToWide(outside + "w.dll"), true},
      {at("a.dll"), at("Backup/a.dll"), at("Update/a.dll"), true},
      {at("new.dll"), L"", at("Update/new.dll"), false},
  };
  // The file is written directly, not through UpgradeJournal, so load meets exactly these lines.
  std::ofstream(program + "upgrade.txn", std::ios::binary) << FormatJournal(lines);
  LogCapture log;

  UpgradeJournal journal(at("upgrade.txn"));
  // Skipped lines do not make load fail; only the two lines fully inside the folder are kept, in
  // their order.
  ASSERT_TRUE(journal.load(Utf8ToWide(program)).ok());
  ASSERT_EQ(journal.lines().size(), 2u);
  EXPECT_EQ(journal.lines()[0], lines[5]);
  EXPECT_EQ(journal.lines()[1], lines[6]);
  EXPECT_EQ(journal.skippedLines(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    // Each skipped line is logged exactly once, with its three paths joined again by '|' and ended
    // with CR LF.
    EXPECT_EQ(log.Count("] 升级记录中的路径超出程序目录，跳过：" + WideToUtf8(lines[i].target) + "|" +
                        WideToUtf8(lines[i].backup) + "|" + WideToUtf8(lines[i].update) + "\r\n"),
              1)
        << i << log.Text();
  }
  EXPECT_TRUE(UpgradeJournal(at("missing.txn")).load(Utf8ToWide(program)).ok()) << "no journal, nothing to do";
}

TEST(UpgradeJournalTest, JournalOverItsCapsIsRefusedWithTheReason) {
  struct Case {
    const char* what;
    std::function<void(std::ofstream&)> write;
    std::string reason;
  } cases[] = {
      {"larger than 64 MiB", [](std::ofstream& journal) { journal << std::string((64 << 20) + 1, 'x'); },
       "升级记录过大：67108865 字节，上限 67108864"},
      {"more lines than a list has files",
       [](std::ofstream& journal) {
         // 100002 lines is one line past the 100001-line cap.
         for (int i = 0; i < 100002; ++i) journal << "t|b|u|1\r\n";
       },
       "升级记录超过 100001 行"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    {
      // The inner block closes the stream before load, so every byte is on disk when the journal
      // is read.
      std::ofstream journal(folder.path() / "upgrade.txn", std::ios::binary);
      c.write(journal);
    }
    UpgradeJournal journal(folder.Path("upgrade.txn"));
    Status loaded = journal.load(folder.Path());
    // Both caps give kTooLarge, with a cause made of the read prefix, the path and the reason, and
    // leave no lines loaded.
    EXPECT_EQ(loaded.code(), StatusCode::kTooLarge);
    EXPECT_EQ(loaded.cause(), "读取升级记录失败：" + folder.path().string() + "/upgrade.txn: " + c.reason);
    EXPECT_TRUE(journal.lines().empty());
  }
}

TEST(UpgradeJournalTest, FifoAtTheJournalsNameIsRefusedWithoutWaiting) {
  TempFolder folder;
  // Nobody writes to the FIFO: opened for reading the usual way, it would wait for good.
  ASSERT_EQ(::mkfifo((folder.path() / "upgrade.txn").c_str(), 0600), 0);
  UpgradeJournal journal(folder.Path("upgrade.txn"));
  Status loaded = journal.load(folder.Path());
  // The file's type is checked before reading, so a FIFO gives kRefused rather than a read that
  // would block.
  EXPECT_EQ(loaded.code(), StatusCode::kRefused);
  EXPECT_EQ(loaded.cause(), "读取升级记录失败：" + folder.path().string() + "/upgrade.txn: not a regular file");
  EXPECT_TRUE(journal.lines().empty());
}

TEST(UpgradeJournalTest, ReadingFollowsTheLineRules) {
  // A line needs at least four fields; only a fourth field that is exactly "1" marks it done,
  // while "10", " 1", an empty field or further fields keep the line with done false.
  struct Case {
    const char* line;
    bool kept;
    bool done;
    const wchar_t* update;
  } cases[] = {
      {"t|b|u|1\r\n", true, true, L"u"},   {"t|b|u|0\r\n", true, false, L"u"},      {"t|b|u|10\r\n", true, false, L"u"},
      {"t|b|u| 1\r\n", true, false, L"u"}, {"t|b|u|1|more\r\n", true, false, L"u"}, {"t|b|u|\r\n", true, false, L"u"},
      {"t|b|u|1\n", true, true, L"u"},     {"t|b|u|1", true, true, L"u"},           {"t||u|1\r\n", true, true, L"u"},
      {"t|b|u\r\n", false, false, L""},    {"t|b\r\n", false, false, L""},          {"\r\n", false, false, L""},
  };
  for (const auto& c : cases) {
    // One line is parsed on its own; a line that is dropped gives an empty list, not an error.
    auto entries = ParseJournal(c.line).value();
    ASSERT_EQ(entries.size(), c.kept ? 1u : 0u) << c.line;
    if (!c.kept) continue;
    EXPECT_EQ(entries[0].target, L"t") << c.line;
    EXPECT_EQ(entries[0].update, c.update) << c.line;
    EXPECT_EQ(entries[0].done, c.done) << c.line;
  }
  // A malformed line between good ones is dropped without affecting the lines around it, so "d"
  // becomes the second entry.
  auto mixed = ParseJournal("a|b|c|1\r\nbroken\r\nd|e|f|0\r\n").value();
  ASSERT_EQ(mixed.size(), 2u);
  EXPECT_EQ(mixed[1].target, L"d");
}

}  // namespace
}  // namespace zel
