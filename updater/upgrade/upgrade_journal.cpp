#include "updater/upgrade/upgrade_journal.h"

#include <cerrno>
#include <optional>

#include "platform/error/system_error.h"
#include "platform/fs/file_system.h"
#include "platform/fs/resolved_path.h"
#include "platform/text/wide_text.h"
#include "updater/common/folder_tools.h"
#include "updater/layout/installation_layout.h"
#include "updater/log/updater_log.h"

namespace zel {

namespace {

// A flag and the line end after it: "1\r\n" or "0\r\n".
constexpr std::size_t kFlagFromEnd = 3;

std::string FormatLine(const JournalLine& line) {
  return WideToUtf8(line.target) + "|" + WideToUtf8(line.backup) + "|" + WideToUtf8(line.update) +
         (line.done ? "|1\r\n" : "|0\r\n");
}

std::optional<JournalLine> ParseLine(std::string_view line) {
  if (line.ends_with('\r')) line.remove_suffix(1);
  std::string_view fields[4];
  for (size_t count = 0; count < 3; ++count) {
    size_t bar = line.find('|');
    if (bar == std::string_view::npos) return std::nullopt;
    fields[count] = line.substr(0, bar);
    line.remove_prefix(bar + 1);
  }
  fields[3] = line;
  return JournalLine{Utf8ToWide(fields[0]), Utf8ToWide(fields[1]), Utf8ToWide(fields[2]), fields[3] == "1"};
}

// Every path of a journaled line leads below `root` (resolved, ending in "/").
bool StaysInside(const JournalLine& line, const std::wstring& root) {
  return LeadsInsideProgramFolder(line.target, root) && LeadsInsideProgramFolder(line.update, root) &&
         (line.backup.empty() || LeadsInsideProgramFolder(line.backup, root));
}

// Another run locked the journal first: it is moving the files that the journal names.
Status HeldByAnotherRun(const std::wstring& path) {
  return Status::Refused("升级记录正被另一个升级程序使用：" + WideToUtf8(path));
}

Status Unreadable(const std::wstring& path, Status why) {
  return why.WithContext("读取升级记录失败：" + WideToUtf8(path));
}

}  // namespace

std::string FormatJournal(const std::vector<JournalLine>& lines) {
  std::string text;
  for (const auto& line : lines) text += FormatLine(line);
  return text;
}

StatusOr<std::vector<JournalLine>> ParseJournal(std::string_view text) {
  std::vector<JournalLine> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::optional<JournalLine> line = ParseLine(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line) continue;
    if (lines.size() == kMaxJournalLines) {
      return Status::TooLarge("升级记录超过 " + std::to_string(kMaxJournalLines) + " 行");
    }
    lines.push_back(std::move(*line));
  }
  return lines;
}

bool UpgradeJournal::exists() const { return Files().Exists(path_); }

Status UpgradeJournal::write(std::vector<JournalLine> lines) {
  lines_ = std::move(lines);
  return writeWhole();
}

Status UpgradeJournal::writeWhole() {
  std::string text;
  flag_offsets_.clear();
  for (const auto& line : lines_) {
    text += FormatLine(line);
    flag_offsets_.push_back(text.size() - kFlagFromEnd);
  }
  if (!Files().ReplaceFileContent(path_, text)) return Status::PosixError(L"write " + path_, LastSystemError());
  // Locked from here until it is released: no other run's start takes this live journal for an interrupted one.
  // Another run that locked it first is rolling it back.
  switch (lock_.Lock(path_)) {
    case LockedFile::Result::kLocked:
      return {};
    case LockedFile::Result::kBusy:
      return HeldByAnotherRun(path_);
    case LockedFile::Result::kMissing:
      return Status::PosixError(L"lock " + path_, ENOENT);
    case LockedFile::Result::kFailed:
      break;
  }
  return Status::PosixError(L"lock " + path_, LastSystemError());
}

void UpgradeJournal::markDone(std::size_t index) {
  lines_[index].done = true;
  // One byte instead of the whole journal after each file: the replacement stays linear in the number of files.
  if (!Files().OverwriteFileBytes(path_, flag_offsets_[index], "1")) static_cast<void>(writeWhole());
}

Status UpgradeJournal::load(const std::wstring& root) {
  lines_.clear();
  flag_offsets_.clear();
  skipped_lines_ = 0;
  // Locked first: while another run holds its journal, that run is moving the files it names.
  switch (lock_.Lock(path_)) {
    case LockedFile::Result::kLocked:
      break;
    case LockedFile::Result::kMissing:
      return {};
    case LockedFile::Result::kBusy:
      return HeldByAnotherRun(path_);
    case LockedFile::Result::kFailed: {
      const int error = LastSystemError();
      // EINVAL: something other than a regular file stands at the name (a FIFO, a device), never waited on.
      return Unreadable(path_, error == EINVAL ? Status::Refused("not a regular file") : Status::PosixError("", error));
    }
  }
  // What cannot be read is no empty journal: the files it names may be in Backup/ alone.
  std::uint64_t bytes = 0;
  std::string text;
  if (!lock_.Size(bytes) || !lock_.ReadAll(kMaxJournalBytes, text)) {
    const int error = LastSystemError();
    if (error == EFBIG) {
      return Unreadable(path_, Status::TooLarge("升级记录过大：" + std::to_string(bytes) + " 字节，上限 " +
                                                std::to_string(kMaxJournalBytes)));
    }
    return Unreadable(path_, Status::PosixError("", error));
  }
  StatusOr<std::vector<JournalLine>> lines = ParseJournal(text);
  if (!lines.ok()) return Unreadable(path_, lines.status());
  // The rollback acts on what the journal names: never on a file outside the program folder.
  const std::wstring inside = WithTrailingSlash(ResolvedPath(root));
  for (auto& line : *lines) {
    if (StaysInside(line, inside)) {
      lines_.push_back(std::move(line));
    } else {
      ++skipped_lines_;
      ZLOG_ERROR << "升级记录中的路径超出程序目录，跳过：" << line.target << "|" << line.backup << "|" << line.update;
    }
  }
  return {};
}

}  // namespace zel
