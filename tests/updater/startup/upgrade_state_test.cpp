/*
 * Tests the per-day record of failed upgrades, kept as an INI-style profile file named
 * upgrade_state.ini in the program folder. It covers the file's path, how a write merges into the
 * rest of the file, how a read falls back to defaults, the zero-padded text for today, and the
 * daily counter that RecordUpgradeFailure advances. The fixture points the program folder at a
 * temporary folder and replaces the local date with its today_ field. Each test therefore starts
 * from an empty folder, and a test can move the date by assigning today_. TearDown undoes both
 * overrides so later tests see the real folder and clock.
 */
#include "updater/startup/upgrade_state.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <regex>

#include "platform/app/program_folder.h"
#include "platform/clock/local_clock.h"
#include "platform/text/wide_text.h"
#include "tests/support/log_capture.h"
#include "tests/support/small_file_system.h"
#include "tests/support/temp_folder.h"

namespace zel {
namespace {

class UpgradeStateTest : public testing::Test {
 protected:
  void SetUp() override {
    OverrideProgramFolder(program_.Path());
    // The lambda reads today_ at each call, so a test that assigns today_ moves the date without
    // registering the hook again.
    SetLocalTodayForTesting([this] { return today_; });
  }
  void TearDown() override {
    // A null hook puts GetTodayText back on the real local date, which
    // TodayIsTheLocalDateZeroPadded also relies on partway through.
    SetLocalTodayForTesting(nullptr);
    OverrideProgramFolder(L"");
  }

  std::string StateText() const { return program_.Read("upgrade_state.ini"); }
  void WriteState(std::string_view text) const { program_.Write("upgrade_state.ini", text); }

  TempFolder program_;
  // The expected file texts below spell this date out as 2024-03-15.
  LocalDate today_{2024, 3, 15};
};

TEST_F(UpgradeStateTest, WritesAPlainProfileFileBesideTheProgram) {
  EXPECT_EQ(GetUpgradeStatePath(), program_.Path() + L"upgrade_state.ini");
  EXPECT_TRUE(WriteUpgradeState(L"2024-03-15", 2).ok());
  // The writer always emits LF line ends, with the [upgrade] section holding date before
  // fail_count.
  EXPECT_EQ(StateText(), "[upgrade]\ndate=2024-03-15\nfail_count=2\n");

  StatusOr<UpgradeState> state = ReadUpgradeState();
  ASSERT_TRUE(state.ok());
  EXPECT_EQ(state->date, L"2024-03-15");
  EXPECT_EQ(state->fail_count, 2);
}

TEST_F(UpgradeStateTest, WriteKeepsTheFileRest) {
  // The input uses CRLF and has another section and an unknown key. The write turns line ends into
  // LF, keeps [other] and note=kept in place, and replaces only date and fail_count.
  WriteState("[other]\r\nkey=1\r\n[upgrade]\r\nnote=kept\r\ndate=2000-01-01\r\nfail_count=9\r\n");
  EXPECT_TRUE(WriteUpgradeState(L"2024-03-15", 0).ok());
  std::string text = StateText();
  EXPECT_NE(text.find("[other]\nkey=1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[upgrade]\nnote=kept\ndate=2024-03-15\nfail_count=0\n"), std::string::npos) << text;
}

// Each read succeeds, and what is missing or malformed reads as a default. Section and key names
// match whatever their case. A count that is not a number or is negative reads 0. Leading digits
// count, so "12 failures" gives 12. An overflowing count stops at INT_MAX. A 40-character date is
// cut to its first 31 characters.
TEST_F(UpgradeStateTest, ReadsDefaultsForWhatIsMissingOrMalformed) {
  struct Case {
    const char* file;  // nullptr: no file
    std::wstring date;
    int count;
  } cases[] = {
      {nullptr, L"", 0},
      {"", L"", 0},
      {"[other]\ndate=2024-03-15\nfail_count=2\n", L"", 0},
      {"[upgrade]\r\ndate=2024-03-15\r\nfail_count=2\r\n", L"2024-03-15", 2},
      {"[UPGRADE]\nDate=2024-03-15\nFAIL_COUNT=1\n", L"2024-03-15", 1},
      {"[upgrade]\ndate=2024-03-15\n", L"2024-03-15", 0},
      {"[upgrade]\nfail_count=abc\n", L"", 0},
      {"[upgrade]\nfail_count=-4\n", L"", 0},
      {"[upgrade]\nfail_count=12 failures\n", L"", 12},
      {"[upgrade]\nfail_count=99999999999\n", L"", INT_MAX},
      {"[upgrade]\ndate=0123456789012345678901234567890123456789\n", L"0123456789012345678901234567890", 0},
  };
  for (const Case& c : cases) {
    // Each case starts with no file so a previous case's text cannot leak in; a null file leaves
    // it absent.
    std::filesystem::remove(program_.path() / "upgrade_state.ini");
    if (c.file) WriteState(c.file);
    StatusOr<UpgradeState> state = ReadUpgradeState();
    ASSERT_TRUE(state.ok());
    EXPECT_EQ(state->date, c.date) << (c.file ? c.file : "no file");
    EXPECT_EQ(state->fail_count, c.count) << (c.file ? c.file : "no file");
  }
}

TEST_F(UpgradeStateTest, TodayIsTheLocalDateZeroPadded) {
  today_ = {2024, 3, 5};
  EXPECT_EQ(GetTodayText(), L"2024-03-05");
  // Once the hook is cleared, the real date varies, so only its shape is checked: a 20xx year and
  // two-digit month and day.
  SetLocalTodayForTesting(nullptr);
  EXPECT_TRUE(std::regex_match(WideToUtf8(GetTodayText()), std::regex("20\\d\\d-[01]\\d-[0-3]\\d")));
}

TEST_F(UpgradeStateTest, RecordUpgradeFailureCountsPerDay) {
  // Two failures on the same day count 1 then 2. A new day, or a file dated an earlier day, starts
  // again at 1.
  RecordUpgradeFailure();
  EXPECT_EQ(StateText(), "[upgrade]\ndate=2024-03-15\nfail_count=1\n");
  RecordUpgradeFailure();
  EXPECT_EQ(StateText(), "[upgrade]\ndate=2024-03-15\nfail_count=2\n");

  today_ = {2024, 3, 16};
  RecordUpgradeFailure();
  EXPECT_EQ(StateText(), "[upgrade]\ndate=2024-03-16\nfail_count=1\n");

  WriteState("[upgrade]\ndate=2024-03-15\nfail_count=2\n");
  RecordUpgradeFailure();
  EXPECT_EQ(StateText(), "[upgrade]\ndate=2024-03-16\nfail_count=1\n");

  // 2147483647 is INT_MAX; one more failure leaves the count at INT_MAX rather than wrapping.
  WriteState("[upgrade]\ndate=2024-03-16\nfail_count=2147483647\n");
  RecordUpgradeFailure();
  EXPECT_EQ(StateText(), "[upgrade]\ndate=2024-03-16\nfail_count=2147483647\n");
}

// A symlink stands at the state file's name. The write replaces the name itself with a regular
// file and leaves the link's target unchanged. Exactly one entry is left in the folder, so no
// temporary file from the write remains.
TEST_F(UpgradeStateTest, StateIsReplacedWholeAndALinkAtItsNameIsNeverFollowed) {
  TempFolder elsewhere;
  std::wstring target = elsewhere.Write("other.ini", "[upgrade]\ndate=2024-03-14\nfail_count=1\n");
  std::filesystem::create_symlink(elsewhere.path() / "other.ini", program_.path() / "upgrade_state.ini");
  RecordUpgradeFailure();
  EXPECT_FALSE(std::filesystem::is_symlink(program_.path() / "upgrade_state.ini"));
  EXPECT_EQ(StateText(), "[upgrade]\ndate=2024-03-15\nfail_count=1\n");
  EXPECT_EQ(elsewhere.Read("other.ini"), "[upgrade]\ndate=2024-03-14\nfail_count=1\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(program_.path()), {}), 1) << "no file left beside it";
}

// A folder at the state file's name cannot be read. UpgradeAllowedToday returns the read's cause,
// RecordUpgradeFailure logs the failure once, and the folder stays.
TEST_F(UpgradeStateTest, StateThatCannotBeReadCountsAsADayWithThreeFailures) {
  std::filesystem::create_directory(program_.path() / "upgrade_state.ini");
  std::string path = WideToUtf8(GetUpgradeStatePath());
  LogCapture log;
  EXPECT_EQ(UpgradeAllowedToday().status().cause(), "read " + path + ": Is a directory");
  RecordUpgradeFailure();
  EXPECT_EQ(log.Count("] 读取升级状态失败：" + path + "，错误原因：read " + path + ": Is a directory\r\n"), 1)
      << log.Text();
  EXPECT_TRUE(std::filesystem::is_directory(program_.path() / "upgrade_state.ini"))
      << "the folder is not the program's";
  EXPECT_EQ(ReadUpgradeState().status().cause(), "read " + path + ": Is a directory");
}

TEST_F(UpgradeStateTest, StateThatCannotBeWrittenCountsAsADayWithThreeFailures) {
  TempFolder scratch;
  std::filesystem::path disk = scratch.path() / "disk";
  // The small file system holds 1 MiB and is mounted at disk; the test is skipped where none can
  // be mounted.
  SmallFileSystem small(disk, scratch.path(), 1 << 20);
  if (!small.mounted()) GTEST_SKIP() << "no small file system for a full disk: " << small.why_not();
  OverrideProgramFolder(Utf8ToWide(disk.string()));
  // The stored date is a day before today_, with two failures.
  std::ofstream(disk / "upgrade_state.ini") << "[upgrade]\ndate=2024-03-14\nfail_count=2\n";
  {
    std::ofstream filler(disk / "filler", std::ios::binary);
    std::string block(4096, 'f');
    // The loop tries up to 1024 blocks of 4096 bytes (4 MiB), more than the 1 MiB disk holds, and
    // stops at the first failed write, leaving the disk full.
    for (int i = 0; i < 1024 && filler.write(block.data(), block.size()); ++i) {
    }
  }
  std::string path = WideToUtf8(GetUpgradeStatePath());
  // Because the stored date is not today, UpgradeAllowedToday has to write the state. On the full
  // disk it returns the write's cause instead of an answer.
  EXPECT_EQ(UpgradeAllowedToday().status().cause(), "write " + path + ": No space left on device")
      << "yesterday's state cannot become today's";
  std::filesystem::remove(disk / "filler");
  // value_or(false) treats an error as not allowed, so true here means the write succeeded and the
  // upgrade is allowed.
  EXPECT_TRUE(UpgradeAllowedToday().value_or(false)) << "room again";
  // This points the program folder back at the fixture's folder before the scratch folder and its
  // file system go away.
  OverrideProgramFolder(program_.Path());
}

}  // namespace
}  // namespace zel
