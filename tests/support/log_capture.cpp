/*
 * Gives tests the update program's log from the point each capture began. The log is opened once
 * per process in a folder that lives as long as the process, and each read takes the whole file
 * again and cuts it at the offset saved at construction.
 */
#include "tests/support/log_capture.h"

#include <fstream>
#include <iterator>

#include "platform/text/wide_text.h"
#include "tests/support/temp_folder.h"
#include "updater/log/updater_log.h"

namespace zel {

namespace {

const std::string& LogPath() {
  // Removed when the process ends; the log stays open in it until then.
  static TempFolder folder;
  // The static initialiser runs once, so OpenUpdaterLog is called a single time however many
  // captures are made.
  static const std::string path = [] {
    OpenUpdaterLog(folder.Path("Logs"));
    return (folder.path() / "Logs" / "ZelUpdater.log").string();
  }();
  return path;
}

std::string ReadLog() {
  std::ifstream file(LogPath(), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

}  // namespace

LogCapture::LogCapture() : start_(ReadLog().size()) {}

std::string LogCapture::Text() const {
  std::string text = ReadLog();
  // A log that is shorter than the saved offset yields an empty string.
  return start_ < text.size() ? text.substr(start_) : std::string();
}

int LogCapture::Count(const std::string& text) const {
  std::string log = Text();
  int count = 0;
  // The search resumes after each match, so matches do not overlap: "aa" is counted once in "aaa".
  for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) ++count;
  return count;
}

}  // namespace zel
