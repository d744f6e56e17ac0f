/*
 * Tests QVTimeTD, an 8-byte time kept as signed seconds. A default time is invalid, while any
 * constructed seconds count, negative ones included, is valid and survives copying. Reset reads a
 * text by a printf-style format and either keeps or clears the time on a mismatch. toDate writes
 * the time by such a format, with a fallback, or as a yyyymmdd number. Expected values come from
 * mktime in local time, so the tests hold in any time zone.
 */
#include "host/datamgr/qv_time_td.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <string>
#include <string_view>

namespace zel {
namespace {

constexpr const char* kDate = "%04d-%02d-%02d";
constexpr const char* kDateTime = "%04d-%02d-%02d %02d:%02d:%02d";

// The machine's local time, as the host reads and writes texts.
int64_t LocalSeconds(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  // -1 lets mktime decide whether daylight saving applies, so expected seconds match the local
  // clock on any date.
  local.tm_isdst = -1;
  return std::mktime(&local);
}

TEST(QVTimeTDTest, DefaultTimeIsNoTime) {
  static_assert(sizeof(QVTimeTD) == 8);
  QVTimeTD time;
  EXPECT_FALSE(time.isValid());
  // A default time and the epoch both report 0, so only isValid tells them apart.
  EXPECT_EQ(time.toTimeStamp(), 0);
  EXPECT_EQ(time.toDate(), 0u);
  EXPECT_EQ(time.toDate(kDate, "none"), "none");
}

TEST(QVTimeTDTest, KeepsSecondsBeforeAndAfterTheEpoch) {
  // The values include negatives, zero, and 1<<40, which is beyond 32-bit range.
  for (int64_t seconds : {int64_t{-1}, int64_t{0}, int64_t{-86400 * 365}, int64_t{1700000000}, int64_t{1} << 40}) {
    QVTimeTD time(seconds);
    EXPECT_TRUE(time.isValid()) << seconds;
    EXPECT_EQ(time.toTimeStamp(), seconds);
    QVTimeTD copy = time;
    QVTimeTD assigned;
    assigned = time;
    EXPECT_EQ(copy.toTimeStamp(), seconds);
    EXPECT_EQ(assigned.toTimeStamp(), seconds);
  }
  QVTimeTD time;
  // In C++ integer division truncates toward zero, so -1500 / 1000 is -1.
  time.Reset(-1500 / 1000);
  EXPECT_EQ(time.toTimeStamp(), -1);
}

// Traced cases: with kDate, the clock part of a date-time text is ignored. "2024-3-5" is accepted
// because %02d also reads one digit. Dates before 1970 give negative seconds.
TEST(QVTimeTDTest, ReadsTextsByTheirFormat) {
  struct Case {
    const char* text;
    const char* format;
    int64_t expected;
  } cases[] = {
      {"2024-02-29", kDate, LocalSeconds(2024, 2, 29)},
      {"2024-03-05 09:30:15", kDateTime, LocalSeconds(2024, 3, 5, 9, 30, 15)},
      {"2024-03-05 09:30:15", kDate, LocalSeconds(2024, 3, 5)},
      {"2024-3-5", kDate, LocalSeconds(2024, 3, 5)},
      {"1969-12-31 23:59:59", kDateTime, LocalSeconds(1969, 12, 31, 23, 59, 59)},
      {"1900-01-01", kDate, LocalSeconds(1900, 1, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    QVTimeTD time;
    time.Reset(c.text, c.format, TIMETD_TYPE::kKeepOnMismatch);
    EXPECT_TRUE(time.isValid());
    EXPECT_EQ(time.toTimeStamp(), c.expected);
  }
}

// Each text fails one check: empty, wrong separator, 29 February in a non-leap year, month 13 or
// 0, day 32, letters, hour 24, or a missing day.
TEST(QVTimeTDTest, TextThatDoesNotFitKeepsOrClearsTheTime) {
  const char* texts[] = {"",           "2024/03/05", "2023-02-29",          "2024-13-01", "2024-00-10",
                         "2024-03-32", "abcd-01-01", "2024-03-05 24:00:00", "2024-03"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    // Texts longer than the 10 characters of "YYYY-MM-DD" get the date-time format.
    const char* format = std::string_view(text).size() > 10 ? kDateTime : kDate;
    QVTimeTD kept(1234);
    kept.Reset(text, format, TIMETD_TYPE::kKeepOnMismatch);
    EXPECT_EQ(kept.toTimeStamp(), 1234);
    QVTimeTD cleared(1234);
    cleared.Reset(text, format, TIMETD_TYPE::kClearOnMismatch);
    EXPECT_FALSE(cleared.isValid());
  }
  QVTimeTD unsupported(1234);
  // A format holding something other than integer fields cannot be read, so the time is cleared.
  unsupported.Reset("2024-03-05", "%s", TIMETD_TYPE::kClearOnMismatch);
  EXPECT_FALSE(unsupported.isValid());
}

// Widths and a literal %% are honoured. %s, or more integer fields than year to second, give the
// fallback, and an empty format gives an empty text.
TEST(QVTimeTDTest, WritesTheTimeByAFormat) {
  QVTimeTD time(LocalSeconds(2024, 3, 5, 9, 30, 15));
  struct Case {
    const char* format;
    std::string expected;
  } cases[] = {
      {kDate, "2024-03-05"},
      {kDateTime, "2024-03-05 09:30:15"},
      {"%d/%d/%d", "2024/3/5"},
      {"%4d|%3d%%", "2024|  3%"},
      {"", ""},
      {"%s", "fallback"},
      {"%d%d%d%d%d%d%d", "fallback"},
  };
  for (const Case& c : cases) EXPECT_EQ(time.toDate(c.format, "fallback"), c.expected) << c.format;
  // With no format, the date is year*10000 + month*100 + day: 2024*10000 + 3*100 + 5 = 20240305.
  EXPECT_EQ(time.toDate(), 20240305u);
}

TEST(QVTimeTDTest, TicksAreNow) {
  // Bounds from the system clock itself: time() may read a coarser clock that lags it across a second's turn.
  auto seconds_now = [] {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
  };
  int64_t before = seconds_now();
  QVTimeTD now = QVTimeTD::GetTickCount();
  int64_t after = seconds_now();
  EXPECT_GE(now.toTimeStamp(), before);
  EXPECT_LE(now.toTimeStamp(), after);
}

}  // namespace
}  // namespace zel
