// The host's 8-byte time: whole seconds since the epoch (negative before 1970), or no time at all. Texts and
// dates are read and written in the machine's local time zone. One object per thread; copies are independent.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zel {

// What Reset does with a text that does not fit its format.
enum class TIMETD_TYPE : int32_t {
  kKeepOnMismatch = 0,
  kClearOnMismatch = 1,
};

class QVTimeTD {
 public:
  // No time: not valid.
  QVTimeTD() = default;
  explicit QVTimeTD(int64_t seconds);

  void Reset(int64_t seconds);
  // Reads year, month, day and optionally hour, minute and second from `text`, in the order of the "%d"
  // conversions of `format` ("%04d-%02d-%02d", "%04d-%02d-%02d %02d:%02d:%02d"); text after the format's end is
  // ignored. A text that does not fit, or names no real date and time, keeps or clears the time as `type` says.
  void Reset(std::string_view text, std::string_view format, TIMETD_TYPE type);

  bool isValid() const { return seconds_ != kNoTime; }
  // Seconds since the epoch; 0 when not valid.
  int64_t toTimeStamp() const { return isValid() ? seconds_ : 0; }
  // The time written by `format` (its "%d" conversions take year, month, day, hour, minute, second in turn);
  // `fallback` when the time is not valid or the format is not one of that kind.
  std::string toDate(std::string_view format, std::string_view fallback) const;
  // The day as the number yyyymmdd; 0 when the time is not valid.
  uint32_t toDate() const;

  // Now.
  static QVTimeTD GetTickCount();

 private:
  static constexpr int64_t kNoTime = INT64_MIN;

  int64_t seconds_ = kNoTime;
};

static_assert(sizeof(QVTimeTD) == 8);

}  // namespace zel
