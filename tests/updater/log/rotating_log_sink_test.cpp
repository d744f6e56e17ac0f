#include "updater/log/rotating_log_sink.h"

#include <gtest/gtest.h>
#include <spdlog/logger.h>
#include <spdlog/pattern_formatter.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/temp_folder.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// A logger writing each record as it is, CRLF ended, to a sink of `max_size` bytes a file and two rotated files.
std::shared_ptr<spdlog::logger> MakeLogger(const TempFolder& folder, std::size_t max_size) {
  auto sink = std::make_shared<RotatingLogSink>(folder.Path("ZelUpdater.log"), max_size, 2);
  sink->set_formatter(std::make_unique<spdlog::pattern_formatter>("%v", spdlog::pattern_time_type::local, "\r\n"));
  return std::make_shared<spdlog::logger>("test", sink);
}

std::string Record(int number) { return "record " + std::to_string(100 + number) + " of the update program"; }

TEST(RotatingLogSinkTest, RotatesAtItsLimitKeepingThreeFilesEachWithAByteOrderMark) {
  TempFolder folder;
  folder.Write("ZelUpdater.log", std::string(kByteOrderMark) + "from an earlier run\r\n");
  {
    auto logger = MakeLogger(folder, 200);
    for (int number = 0; number < 20; ++number) logger->info(Record(number));
  }
  // 34 bytes a record: five to a file of 200 bytes with its mark; the earlier run's file was dropped.
  auto records = [](int first) {
    std::string text = kByteOrderMark;
    for (int number = first; number < first + 5; ++number) text += Record(number) + "\r\n";
    return text;
  };
  EXPECT_EQ(folder.Read("ZelUpdater.log"), records(15));
  EXPECT_EQ(folder.Read("ZelUpdater.1.log"), records(10));
  EXPECT_EQ(folder.Read("ZelUpdater.2.log"), records(5));
  EXPECT_FALSE(fs::exists(folder.path() / "ZelUpdater.3.log"));
}

TEST(RotatingLogSinkTest, NeverWritesThroughALinkAtAnyOfItsNames) {
  TempFolder folder;
  for (const char* document : {"linked", "hard-linked", "rotated-over"}) folder.Write(document, "the user's own");
  fs::create_symlink(folder.path() / "linked", folder.path() / "ZelUpdater.log");
  fs::create_hard_link(folder.path() / "hard-linked", folder.path() / "ZelUpdater.1.log");
  fs::create_symlink(folder.path() / "rotated-over", folder.path() / "ZelUpdater.2.log");
  {
    // Two rotations: every name is written or replaced at least once.
    auto logger = MakeLogger(folder, 200);
    for (int number = 0; number < 12; ++number) logger->info(Record(number));
  }
  for (const char* document : {"linked", "hard-linked", "rotated-over"}) {
    EXPECT_EQ(folder.Read(document), "the user's own") << document;
  }
  for (const char* name : {"ZelUpdater.log", "ZelUpdater.1.log", "ZelUpdater.2.log"}) {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder.path() / name))) << name;
    EXPECT_EQ(fs::hard_link_count(folder.path() / name), 1u) << name;
    EXPECT_TRUE(folder.Read(name).starts_with(kByteOrderMark)) << name;
  }
}

}  // namespace
}  // namespace zel
