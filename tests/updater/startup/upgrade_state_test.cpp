#include "updater/startup/upgrade_state.h"

#include <gtest/gtest.h>

#include <climits>
#include <regex>

#include "platform/app/program_folder.h"
#include "platform/clock/local_clock.h"
#include "platform/text/wide_text.h"
#include "tests/support/temp_folder.h"

namespace zel {
namespace {

class UpgradeStateTest : public testing::Test {
 protected:
  void SetUp() override {
    OverrideProgramFolder(program_.Path());
    SetLocalTodayForTesting([this] { return today_; });
  }
  void TearDown() override {
    SetLocalTodayForTesting(nullptr);
    OverrideProgramFolder(L"");
  }

  std::string StateText() const { return program_.Read("upgrade_state.ini"); }
  void WriteState(std::string_view text) const { program_.Write("upgrade_state.ini", text); }

  TempFolder program_;
  LocalDate today_{2024, 3, 15};
};

TEST_F(UpgradeStateTest, WritesAPlainProfileFileBesideTheProgram) {
  EXPECT_EQ(GetUpgradeStatePath(), program_.Path() + L"upgrade_state.ini");
  WriteUpgradeState(L"2024-03-15", 2);
  EXPECT_EQ(StateText(), "[upgrade]\ndate=2024-03-15\nfail_count=2\n");

  std::wstring date;
  int count = -1;
  ReadUpgradeState(date, count);
  EXPECT_EQ(date, L"2024-03-15");
  EXPECT_EQ(count, 2);
}

TEST_F(UpgradeStateTest, WriteKeepsTheFileRest) {
  WriteState("[other]\r\nkey=1\r\n[upgrade]\r\nnote=kept\r\ndate=2000-01-01\r\nfail_count=9\r\n");
  WriteUpgradeState(L"2024-03-15", 0);
  std::string text = StateText();
  EXPECT_NE(text.find("[other]\nkey=1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[upgrade]\nnote=kept\ndate=2024-03-15\nfail_count=0\n"), std::string::npos) << text;
}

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
    std::filesystem::remove(program_.path() / "upgrade_state.ini");
    if (c.file) WriteState(c.file);
    std::wstring date = L"unset";
    int count = -1;
    ReadUpgradeState(date, count);
    EXPECT_EQ(date, c.date) << (c.file ? c.file : "no file");
    EXPECT_EQ(count, c.count) << (c.file ? c.file : "no file");
  }
}

TEST_F(UpgradeStateTest, TodayIsTheLocalDateZeroPadded) {
  today_ = {2024, 3, 5};
  EXPECT_EQ(GetTodayText(), L"2024-03-05");
  SetLocalTodayForTesting(nullptr);
  EXPECT_TRUE(std::regex_match(WideToUtf8(GetTodayText()), std::regex("20\\d\\d-[01]\\d-[0-3]\\d")));
}

TEST_F(UpgradeStateTest, RecordUpgradeFailureCountsPerDay) {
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

  WriteState("[upgrade]\ndate=2024-03-16\nfail_count=2147483647\n");
  RecordUpgradeFailure();
  EXPECT_EQ(StateText(), "[upgrade]\ndate=2024-03-16\nfail_count=2147483647\n");
}

}  // namespace
}  // namespace zel
