#include "updater/upgrade/upgrade_journal.h"

#include <gtest/gtest.h>

namespace zel {
namespace {

TEST(UpgradeJournalTest, LinesAreUtf8WithCrLfAndRoundTrip) {
  std::vector<UpgradeEntry> entries = {
      {L"/opt/应用/a b.dll", L"/opt/应用/Backup/a b.dll", L"/opt/应用/Update/a b.dll", 0, L"", true},
      {L"/opt/app/bin/ü.dat", L"/opt/app/Backup/bin/ü.dat", L"/opt/app/Update/bin/ü.dat", 0, L"", false},
  };
  std::string text = FormatJournal(entries);
  EXPECT_EQ(text,
            "/opt/应用/a b.dll|/opt/应用/Backup/a b.dll|/opt/应用/Update/a b.dll|1\r\n"
            "/opt/app/bin/ü.dat|/opt/app/Backup/bin/ü.dat|/opt/app/Update/bin/ü.dat|0\r\n");
  EXPECT_EQ(ParseJournal(text), entries);
  EXPECT_EQ(FormatJournal({}), "");
}

TEST(UpgradeJournalTest, MarkingAnEntryDoneInPlaceGivesTheJournalWrittenWhole) {
  std::vector<UpgradeEntry> entries = {
      {L"/opt/应用/a.dll", L"/opt/应用/Backup/a.dll", L"/opt/应用/Update/a.dll", 0, L"", false},
      {L"/opt/应用/new.dll", L"", L"/opt/应用/Update/new.dll", 0, L"", false},
      {L"/opt/应用/filelists.xml", L"/opt/应用/Backup/filelists.xml", L"/opt/应用/Update/filelists.xml", 0, L"", false},
  };
  std::vector<std::uint64_t> flags;
  std::string text = FormatJournal(entries, &flags);
  ASSERT_EQ(flags.size(), entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    text[flags[i]] = '1';
    entries[i].done = true;
    EXPECT_EQ(text, FormatJournal(entries)) << i;
  }
}

TEST(UpgradeJournalTest, ReadingFollowsTheLineRules) {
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
    auto entries = ParseJournal(c.line);
    ASSERT_EQ(entries.size(), c.kept ? 1u : 0u) << c.line;
    if (!c.kept) continue;
    EXPECT_EQ(entries[0].target, L"t") << c.line;
    EXPECT_EQ(entries[0].update, c.update) << c.line;
    EXPECT_EQ(entries[0].done, c.done) << c.line;
    EXPECT_EQ(entries[0].filesize, 0u);
    EXPECT_EQ(entries[0].md5, L"");
  }
  auto mixed = ParseJournal("a|b|c|1\r\nbroken\r\nd|e|f|0\r\n");
  ASSERT_EQ(mixed.size(), 2u);
  EXPECT_EQ(mixed[1].target, L"d");
}

TEST(UpgradeJournalTest, PathsThatALineCannotCarry) {
  EXPECT_TRUE(IsJournalSafePath(L"/opt/应用/a b.dll"));
  EXPECT_FALSE(IsJournalSafePath(L"/opt/a|b.dll"));
  EXPECT_FALSE(IsJournalSafePath(L"/opt/a\nb.dll"));
  EXPECT_FALSE(IsJournalSafePath(L"/opt/a\rb.dll"));
}

}  // namespace
}  // namespace zel
