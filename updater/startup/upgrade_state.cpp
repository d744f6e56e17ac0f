#include "updater/startup/upgrade_state.h"

#include <SimpleIni.h>

#include <charconv>
#include <climits>
#include <cstdio>

#include "platform/app/program_folder.h"
#include "platform/clock/local_clock.h"
#include "platform/text/wide_text.h"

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

// A missing or unreadable file leaves `ini` empty.
void LoadState(CSimpleIniA& ini) {
  ini.SetUnicode(true);
  ini.SetSpaces(false);
  ini.LoadFile(StatePath().c_str());
}

}  // namespace

std::wstring GetUpgradeStatePath() { return ProgramFolder() + L"upgrade_state.ini"; }

std::wstring GetTodayText() {
  LocalDate today = LocalToday();
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", today.year, today.month, today.day);
  return Utf8ToWide(text);
}

void ReadUpgradeState(std::wstring& date, int& count) {
  CSimpleIniA ini;
  LoadState(ini);
  date = Utf8ToWide(ini.GetValue(kSection, kDateKey, ""));
  if (date.size() > kMaxDateLength) date.resize(kMaxDateLength);
  count = ParseCount(ini.GetValue(kSection, kCountKey, nullptr));
}

void WriteUpgradeState(const std::wstring& date, int count) {
  CSimpleIniA ini;
  LoadState(ini);
  ini.SetValue(kSection, kDateKey, WideToUtf8(date).c_str());
  ini.SetValue(kSection, kCountKey, std::to_string(count).c_str());
  ini.SaveFile(StatePath().c_str(), /*a_bAddSignature=*/false);
}

void RecordUpgradeFailure() {
  std::wstring date;
  int count = 0;
  ReadUpgradeState(date, count);
  std::wstring today = GetTodayText();
  int failures = date != today ? 1 : count < INT_MAX ? count + 1 : count;
  WriteUpgradeState(today, failures);
}

bool UpgradeAllowedToday() {
  std::wstring date;
  int count = 0;
  ReadUpgradeState(date, count);
  std::wstring today = GetTodayText();
  if (date != today) {
    WriteUpgradeState(today, 0);
    return true;
  }
  return count < kMaxUpgradeFailuresPerDay;
}

}  // namespace zel
