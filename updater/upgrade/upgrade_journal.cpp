#include "updater/upgrade/upgrade_journal.h"

#include "platform/text/wide_text.h"

namespace zel {

std::string FormatJournal(const std::vector<UpgradeEntry>& entries) {
  std::string text;
  for (const auto& entry : entries) {
    text += WideToUtf8(entry.target) + "|" + WideToUtf8(entry.backup) + "|" + WideToUtf8(entry.update) + "|" +
            (entry.done ? "1" : "0") + "\r\n";
  }
  return text;
}

bool ParseJournalLine(std::string_view line, UpgradeEntry& entry) {
  if (line.ends_with('\r')) line.remove_suffix(1);
  std::string_view fields[4];
  for (size_t count = 0; count < 3; ++count) {
    size_t bar = line.find('|');
    if (bar == std::string_view::npos) return false;
    fields[count] = line.substr(0, bar);
    line.remove_prefix(bar + 1);
  }
  fields[3] = line;
  entry = UpgradeEntry{};
  entry.target = Utf8ToWide(fields[0]);
  entry.backup = Utf8ToWide(fields[1]);
  entry.update = Utf8ToWide(fields[2]);
  entry.done = fields[3] == "1";
  return true;
}

std::vector<UpgradeEntry> ParseJournal(std::string_view text) {
  std::vector<UpgradeEntry> entries;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    UpgradeEntry entry;
    if (ParseJournalLine(line, entry)) entries.push_back(std::move(entry));
  }
  return entries;
}

bool IsJournalSafePath(std::wstring_view path) { return path.find_first_of(L"|\r\n") == std::wstring_view::npos; }

}  // namespace zel
