// What the strategy managers' tests compare responses with: the missing double, empty keys, and a table row of an
// answer with its check. The test's thread only.
#pragma once

#include <bit>
#include <cstdint>
#include <functional>
#include <string>

#include "datacom/include/qv_stock_key.h"

namespace zel {

inline bool IsMissing(double value) { return std::bit_cast<uint64_t>(value) == 0xFFF8000000000000; }

inline bool CodeBytesAreZero(const QVStockKey& key) {
  for (char byte : key.code) {
    if (byte != '\0') return false;
  }
  return true;
}

// An answer the server gives and what the window must find in the response.
template <class Resp>
struct AnswerCase {
  const char* name;
  std::string body;
  std::function<void(const Resp&)> check;
};

}  // namespace zel
