// What the data component's manager tests compare responses with: the missing double, stock codes, days and times
// as the records hold them. The test's thread only.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "datacom/include/qv_stock_key.h"
#include "host/datamgr/qv_time_td.h"

namespace zel {

// The double the records hold for a value that no answer gave, by its bit pattern: a NaN equals nothing.
inline bool IsMissing(double value) { return std::bit_cast<uint64_t>(value) == 0xFFF8000000000000; }

// The code of `key` up to its first NUL.
inline std::string Code(const QVStockKey& key) { return std::string(key.code, strnlen(key.code, kStockCodeSize)); }

inline bool CodeBytesAreZero(const QVStockKey& key) {
  for (char byte : key.code) {
    if (byte != '\0') return false;
  }
  return true;
}

// The day of a "yyyy-mm-dd" text; an invalid time for any other text.
inline QVTimeTD Day(const char* text) {
  QVTimeTD day;
  day.Reset(text, "%04d-%02d-%02d", TIMETD_TYPE::kClearOnMismatch);
  return day;
}

// A time member that an answer's object lacks reads as 0 ms: second 0, a valid time.
inline void ExpectAbsentTime(const QVTimeTD& time) {
  EXPECT_TRUE(time.isValid());
  EXPECT_EQ(time.toTimeStamp(), 0);
}

}  // namespace zel
