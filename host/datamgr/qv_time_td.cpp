/*
 * QVTimeTD keeps one signed second count, with INT64_MIN meaning no time. Parsing and printing
 * both go through SplitFormat, which turns a format of "%d" conversions and literals into pieces;
 * ParseLocalTime then matches those pieces against the text, and toDate fills them from the
 * broken-down local time. Both directions use mktime or localtime_r, so results follow the
 * process's time zone.
 */
#include "host/datamgr/qv_time_td.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <vector>

namespace zel {

namespace {

// Year, month, day, hour, minute, second.
constexpr size_t kFieldCount = 6;
// Year, month and day must all be read; an hour, minute or second that is not read stays 0.
constexpr size_t kDateFieldCount = 3;

// One piece of a format: a literal character, or a "%d" conversion with its width and padding.
struct FormatPiece {
  bool conversion = false;
  char literal = 0;
  int width = 0;
  bool zero_padded = false;
};

// Null for a format with anything but "%d" conversions (width and zero flag allowed), "%%", or more than six
// conversions.
std::optional<std::vector<FormatPiece>> SplitFormat(std::string_view format) {
  std::vector<FormatPiece> pieces;
  size_t conversions = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      pieces.push_back({false, format[i], 0, false});
      continue;
    }
    FormatPiece piece{true, 0, 0, false};
    ++i;
    if (i < format.size() && format[i] == '%') {
      pieces.push_back({false, '%', 0, false});
      continue;
    }
    if (i < format.size() && format[i] == '0') {
      piece.zero_padded = true;
      ++i;
    }
    // Digits add to the width only while it is under 100: "%123d" is accepted with width 123,
    // while "%1234d" leaves its '4' where 'd' is expected, so the format is refused.
    while (i < format.size() && format[i] >= '0' && format[i] <= '9' && piece.width < 100) {
      piece.width = piece.width * 10 + (format[i] - '0');
      ++i;
    }
    // The counter rises only once 'd' is found, and a seventh conversion is refused, so toDate
    // never reads past its six fields.
    if (i >= format.size() || format[i] != 'd' || ++conversions > kFieldCount) return std::nullopt;
    pieces.push_back(piece);
  }
  return pieces;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // Gregorian leap rule: February has 29 days in 2000 and 2024, and 28 in 1900.
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// Reads the fields as a scanf with the same format would, digits only; at least the date must be there.
std::optional<int64_t> ParseLocalTime(std::string_view text, std::string_view format) {
  auto pieces = SplitFormat(format);
  if (!pieces) return std::nullopt;
  int fields[kFieldCount] = {};
  size_t filled = 0;
  size_t at = 0;
  for (const FormatPiece& piece : *pieces) {
    if (!piece.conversion) {
      // A whitespace literal matches any run of whitespace in the text, including none, as scanf
      // does.
      if (IsSpace(piece.literal)) {
        while (at < text.size() && IsSpace(text[at])) ++at;
      } else if (at < text.size() && text[at] == piece.literal) {
        ++at;
      } else {
        return std::nullopt;
      }
      continue;
    }
    size_t end = at;
    // A width of 0 means any number of digits; with "%02d" and the text "123", only "12" is taken,
    // and "3" must match the next piece.
    while (end < text.size() && text[end] >= '0' && text[end] <= '9' &&
           (piece.width == 0 || end - at < static_cast<size_t>(piece.width))) {
      ++end;
    }
    auto [rest, error] = std::from_chars(text.data() + at, text.data() + end, fields[filled]);
    // from_chars fails on a digit run too large for int, and end == at catches a conversion with
    // no digit at all.
    if (end == at || error != std::errc() || rest != text.data() + end) return std::nullopt;
    ++filled;
    at = end;
  }
  if (filled < kDateFieldCount) return std::nullopt;
  auto [year, month, day, hour, minute, second] = fields;
  // Only digits are read, so no field is negative and only upper bounds need testing; a second of
  // 60 is refused.
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 || minute > 59 ||
      second > 59) {
    return std::nullopt;
  }
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  // -1 lets mktime decide whether daylight saving applies to this local time.
  local.tm_isdst = -1;
  errno = 0;
  std::time_t seconds = std::mktime(&local);
  // -1 is also one second before the epoch; only errno tells them apart.
  if (seconds == -1 && errno != 0) return std::nullopt;
  return static_cast<int64_t>(seconds);
}

std::optional<std::tm> LocalTime(int64_t seconds) {
  std::time_t time = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (!localtime_r(&time, &local)) return std::nullopt;
  return local;
}

}  // namespace

QVTimeTD::QVTimeTD(int64_t seconds) : seconds_(seconds) {}

void QVTimeTD::Reset(int64_t seconds) { seconds_ = seconds; }

void QVTimeTD::Reset(std::string_view text, std::string_view format, TIMETD_TYPE type) {
  if (auto seconds = ParseLocalTime(text, format)) {
    seconds_ = *seconds;
  } else if (type == TIMETD_TYPE::kClearOnMismatch) {
    seconds_ = kNoTime;
  }
}

std::string QVTimeTD::toDate(std::string_view format, std::string_view fallback) const {
  auto pieces = SplitFormat(format);
  std::optional<std::tm> local = isValid() ? LocalTime(seconds_) : std::nullopt;
  if (!pieces || !local) return std::string(fallback);
  const int64_t fields[kFieldCount] = {local->tm_year + 1900LL, local->tm_mon + 1, local->tm_mday,
                                       local->tm_hour,          local->tm_min,     local->tm_sec};
  std::string text;
  size_t next = 0;
  for (const FormatPiece& piece : *pieces) {
    if (!piece.conversion) {
      text += piece.literal;
      continue;
    }
    char digits[128];
    // Conversions take the fields in order, year first: "%04d-%02d-%02d" on 5 March 2024 gives
    // "2024-03-05"; without the zero flag the padding is spaces.
    std::snprintf(digits, sizeof(digits), piece.zero_padded ? "%0*lld" : "%*lld", piece.width,
                  static_cast<long long>(fields[next++]));
    text += digits;
  }
  return text;
}

uint32_t QVTimeTD::toDate() const {
  std::optional<std::tm> local = isValid() ? LocalTime(seconds_) : std::nullopt;
  if (!local) return 0;
  // 5 March 2024 packs to 20240305; a year whose packed value falls below 0 or above UINT32_MAX
  // gives 0.
  int64_t day = (local->tm_year + 1900LL) * 10000 + (local->tm_mon + 1) * 100 + local->tm_mday;
  return day < 0 || day > UINT32_MAX ? 0 : static_cast<uint32_t>(day);
}

QVTimeTD QVTimeTD::GetTickCount() {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  // Whole seconds of the system clock since its epoch; duration_cast truncates toward zero.
  return QVTimeTD(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

}  // namespace zel
