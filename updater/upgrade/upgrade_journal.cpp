#include "updater/upgrade/upgrade_journal.h"

#include <cerrno>

#include "platform/error/system_error.h"
#include "platform/fs/file_system.h"
#include "platform/fs/resolved_path.h"
#include "platform/text/wide_text.h"
#include "updater/common/folder_tools.h"
#include "updater/layout/installation_layout.h"
#include "updater/log/updater_log.h"
#include "updater/upgrade/file_mover.h"

namespace zel {

namespace {

// The line without its flag and line end: the flag stands right after it.
std::string LineStart(const UpgradeEntry& entry) {
  return WideToUtf8(entry.target) + "|" + WideToUtf8(entry.backup) + "|" + WideToUtf8(entry.update) + "|";
}

const char* LineEnd(const UpgradeEntry& entry) { return entry.done ? "1\r\n" : "0\r\n"; }

// Every path of a journaled entry leads below `root` (resolved, ending in "/").
bool StaysInside(const UpgradeEntry& entry, const std::wstring& root) {
  return LeadsInsideProgramFolder(entry.target, root) && LeadsInsideProgramFolder(entry.update, root) &&
         (entry.backup.empty() || LeadsInsideProgramFolder(entry.backup, root));
}

Status TooLarge(const std::wstring& path, const std::string& why) {
  return Status::TooLarge(why).WithContext("读取升级记录失败：" + WideToUtf8(path));
}

}  // namespace

std::string FormatJournal(const std::vector<UpgradeEntry>& entries) {
  std::string text;
  for (const auto& entry : entries) text += LineStart(entry) + LineEnd(entry);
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

bool UpgradeJournal::exists() const { return Files().Exists(path_); }

Status UpgradeJournal::write(std::vector<UpgradeEntry> entries) {
  lines_.clear();
  for (auto& entry : entries) lines_.push_back({std::move(entry)});
  return writeWhole();
}

Status UpgradeJournal::writeWhole() {
  std::string text;
  for (auto& line : lines_) {
    text += LineStart(line.entry);
    line.flag_offset = text.size();
    text += LineEnd(line.entry);
  }
  if (!Files().ReplaceFileContent(path_, text)) return Status::PosixError(L"write " + path_, LastSystemError());
  // Locked from here until it is removed: no other run's start takes this live journal for an interrupted one.
  // Another run that locked it first is rolling it back, and nothing may move under it.
  switch (lock_.Lock(path_)) {
    case LockedFile::Result::kLocked:
      return {};
    case LockedFile::Result::kBusy:
      return Status::Refused("升级记录正被另一个升级程序使用：" + WideToUtf8(path_));
    case LockedFile::Result::kMissing:
      return Status::PosixError(L"lock " + path_, ENOENT);
    case LockedFile::Result::kFailed:
      break;
  }
  return Status::PosixError(L"lock " + path_, LastSystemError());
}

void UpgradeJournal::markDone(std::size_t index) {
  Line& line = lines_[index];
  line.entry.done = true;
  // One byte instead of the whole journal after each file: the replacement stays linear in the number of files.
  if (!Files().OverwriteFileBytes(path_, line.flag_offset, "1")) static_cast<void>(writeWhole());
}

Status UpgradeJournal::load(const std::wstring& root) {
  lines_.clear();
  skipped_lines_ = 0;
  // Locked first: while another run holds its journal, that run is moving the files it names.
  switch (lock_.Lock(path_)) {
    case LockedFile::Result::kLocked:
      break;
    case LockedFile::Result::kMissing:
      return {};
    case LockedFile::Result::kBusy:
      return Status::Refused("升级记录正被另一个升级程序使用：" + WideToUtf8(path_));
    case LockedFile::Result::kFailed:
      return Status::PosixError(L"读取升级记录失败：" + path_, LastSystemError());
  }
  // What cannot be read is no empty journal: the files it names may be in Backup/ alone.
  std::uint64_t bytes = 0;
  std::string text;
  if (!lock_.Size(bytes) || !lock_.ReadAll(kMaxJournalBytes, text)) {
    const int error = LastSystemError();
    if (error == EFBIG) {
      return TooLarge(path_,
                      "升级记录过大：" + std::to_string(bytes) + " 字节，上限 " + std::to_string(kMaxJournalBytes));
    }
    return Status::PosixError(L"读取升级记录失败：" + path_, error);
  }
  std::vector<UpgradeEntry> entries;
  for (std::string_view rest = text; !rest.empty();) {
    const size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    UpgradeEntry entry;
    if (!ParseJournalLine(line, entry)) continue;
    if (entries.size() == kMaxJournalEntries) {
      return TooLarge(path_, "升级记录超过 " + std::to_string(kMaxJournalEntries) + " 行");
    }
    entries.push_back(std::move(entry));
  }
  // The rollback acts on what the journal names: never on a file outside the program folder.
  const std::wstring inside = AppendBackslash(ResolvedPath(root));
  for (auto& entry : entries) {
    if (StaysInside(entry, inside)) {
      lines_.push_back({std::move(entry)});
    } else {
      ++skipped_lines_;
      ZLOG_ERROR << "升级记录中的路径超出程序目录，跳过：" << entry.target << "|" << entry.backup << "|"
                 << entry.update;
    }
  }
  return {};
}

Status UpgradeJournal::remove(FileMover& mover) {
  const Status removed = exists() ? mover.DeleteFileExRetry(path_) : Status();
  if (removed.ok()) lock_.Release();
  return removed;
}

}  // namespace zel
