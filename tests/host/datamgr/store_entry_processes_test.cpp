// Client processes that share one data folder and keep the same entry at once: every reader, during and after,
// finds one whole body in it, never parts of two.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/platform/process/child_process.h"
#include "tests/support/temp_folder.h"

namespace zel {
namespace {

using namespace std::chrono_literals;

constexpr int kWriters = 8;
constexpr size_t kBytes = 2 << 20;
// Each time all writers start together, so that they keep the entry at the same moment.
constexpr int kTimes = 6;

bool IsWholeBody(const std::string& content) {
  return content.size() == kBytes && content[0] >= 'a' && content[0] < 'a' + kWriters &&
         content.find_first_not_of(content[0]) == std::string::npos;
}

TEST(StoreEntryProcessesTest, ProcessesKeepingOneEntryAtOnceLeaveOneWholeBody) {
  int reads = 0;
  int torn = 0;
  for (int time = 0; time < kTimes; ++time) {
    TempFolder folder;
    const std::filesystem::path entry = folder.path() / "internal" / "ColumnDyna.data";
    std::vector<std::unique_ptr<ChildProcess>> writers;
    for (int i = 0; i < kWriters; ++i) {
      writers.push_back(std::make_unique<ChildProcess>(
          ZEL_STORE_ENTRY_WRITER, std::vector<std::string>{folder.path().string(), std::string(1, char('a' + i)),
                                                           std::to_string(kBytes), "1"}));
    }
    folder.Write("go", "");
    auto read_entry = [&] {
      std::ifstream file(entry, std::ios::binary);
      if (!file) return;
      std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      ++reads;
      if (!IsWholeBody(content)) ++torn;
    };
    auto writing = [&] {
      return std::any_of(writers.begin(), writers.end(), [](const auto& writer) { return !writer->Ended(); });
    };
    for (const auto deadline = std::chrono::steady_clock::now() + 60s;
         writing() && std::chrono::steady_clock::now() < deadline;) {
      read_entry();
    }
    for (auto& writer : writers) {
      std::optional<int> status = writer->Wait(60s);
      ASSERT_TRUE(status);
      EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    }
    read_entry();
    // Nothing of the writers is left beside the entry.
    std::vector<std::string> names;
    for (const auto& file : std::filesystem::directory_iterator(entry.parent_path())) {
      names.push_back(file.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"ColumnDyna.data"});
  }
  EXPECT_EQ(torn, 0) << "torn in " << torn << " of " << reads << " reads";
}

}  // namespace
}  // namespace zel
