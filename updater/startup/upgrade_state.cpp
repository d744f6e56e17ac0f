#include "updater/startup/upgrade_state.h"

#include <SimpleIni.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <filesystem>

#include "platform/app/program_folder.h"
#include "platform/clock/local_clock.h"
#include "platform/fs/contained_folder.h"
#include "platform/fs/file_replace.h"
#include "platform/fs/file_system.h"
#include "platform/text/wide_text.h"
#include "updater/layout/installation_layout.h"
#include "updater/log/updater_log.h"

namespace zel {

namespace {

constexpr char kSection[] = "upgrade";
constexpr char kDateKey[] = "date";
constexpr char kCountKey[] = "fail_count";
constexpr size_t kMaxDateLength = 31;

// Leading decimal digits; a negative or missing number is 0, a huge one INT_MAX.
int ParseCount(const char* text) {
  if (!text) return 0;
  const char* end = text;
  while (*end >= '0' && *end <= '9') ++end;
  int value = 0;
  std::errc error = std::from_chars(text, end, value).ec;
  if (error == std::errc::result_out_of_range) return INT_MAX;
  return error == std::errc() ? value : 0;
}

std::string StatePath() { return WideToUtf8(GetUpgradeStatePath()); }

// A date and a count: far below this.
constexpr size_t kMaxStateBytes = size_t{1} << 20;

// Fills `ini` with the state as it stands, for WriteUpgradeState to change and save whole and ReadUpgradeState to read;
// a missing file leaves it empty, a file that cannot be read is a failure.
Status LoadState(CSimpleIniA& ini) {
  ini.SetUnicode(true);
  ini.SetSpaces(false);
  const std::wstring path = GetUpgradeStatePath();
  // A link at the name is no state of this program's: never followed, it is replaced by the next write.
  if (Files().IsLink(path)) return {};
  if (Files().IsFolder(path)) return Status::PosixError("read " + StatePath(), EISDIR);
  const std::filesystem::path file(StatePath());
  ContainedFolder folder(file.parent_path(), {}, /*create=*/false);
  std::string bytes;
  const std::string name = file.filename().string();
  const ContainedFolder::Read read =
      folder.ok() ? folder.ReadFile(name, kMaxStateBytes, bytes) : ContainedFolder::Read::kRefused;
  if (read == ContainedFolder::Read::kMissing) return {};
  if (read == ContainedFolder::Read::kRefused) {
    // The path names the file already; a folder that failed says its own name.
    return Status::Refused("read " + StatePath() + ": " + (folder.ok() ? folder.reason() : folder.cause()));
  }
  // Content that is no state at all reads as none; the next write repairs it.
  if (ini.LoadData(bytes) < 0) ini.Reset();
  return {};
}

}  // namespace

std::wstring GetUpgradeStatePath() { return UpgradeStatePath(ProgramFolder()); }

std::wstring GetTodayText() {
  LocalDate today = LocalToday();
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", today.year, today.month, today.day);
  return Utf8ToWide(text);
}

StatusOr<UpgradeState> ReadUpgradeState() {
  CSimpleIniA ini;
  ZEL_RETURN_IF_ERROR(LoadState(ini));
  UpgradeState state{.date = Utf8ToWide(ini.GetValue(kSection, kDateKey, "")),
                     .fail_count = ParseCount(ini.GetValue(kSection, kCountKey, nullptr))};
  if (state.date.size() > kMaxDateLength) state.date.resize(kMaxDateLength);
  return state;
}

Status WriteUpgradeState(const std::wstring& date, int count) {
  CSimpleIniA ini;
  if (Status loaded = LoadState(ini); !loaded.ok()) return loaded;
  ini.SetValue(kSection, kDateKey, WideToUtf8(date).c_str());
  ini.SetValue(kSection, kCountKey, std::to_string(count).c_str());
  std::string bytes;
  if (ini.Save(bytes, /*a_bAddSignature=*/false) < 0) return Status::IoError("format " + StatePath());
  if (!ReplaceFileWhole(StatePath(), bytes)) return Status::PosixError("write " + StatePath(), errno);
  return {};
}

void RecordUpgradeFailure() {
  StatusOr<UpgradeState> state = ReadUpgradeState();
  if (!state.ok()) {
    ZLOG_ERROR << "读取升级状态失败：" << GetUpgradeStatePath() << Because(state.status());
    return;
  }
  std::wstring today = GetTodayText();
  const int count = state->fail_count;
  int failures = state->date != today ? 1 : count < INT_MAX ? count + 1 : count;
  if (Status written = WriteUpgradeState(today, failures); !written.ok()) {
    ZLOG_ERROR << "写入升级状态失败：" << GetUpgradeStatePath() << Because(written);
  }
}

void RecordUpgradeSuccess() {
  if (Status written = WriteUpgradeState(GetTodayText(), 0); !written.ok()) {
    ZLOG_ERROR << "写入升级状态失败：" << GetUpgradeStatePath() << Because(written);
  }
}

StatusOr<bool> UpgradeAllowedToday() {
  ZEL_ASSIGN_OR_RETURN(const UpgradeState state, ReadUpgradeState());
  std::wstring today = GetTodayText();
  if (state.date != today) {
    ZEL_RETURN_IF_ERROR(WriteUpgradeState(today, 0));
    return true;
  }
  return state.fail_count < kMaxUpgradeFailuresPerDay;
}

}  // namespace zel
