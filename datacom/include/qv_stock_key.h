// The stock at the head of request records and parsed items: the host's market code and a code text of at most
// 19 characters in a 20-byte field. A plain value; one thread at a time.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zel {

inline constexpr size_t kStockCodeSize = 20;

// Copies `source` into the kStockCodeSize bytes of `destination`: whole with its NUL when it has at most 19
// characters, otherwise its first 19 characters and a NUL. Does nothing when either is null. Reads at most
// kStockCodeSize bytes of `source`, so a full 20-byte field without a NUL is safe too.
inline void CopyStockCode(char* destination, const char* source) {
  if (!destination || !source) return;
  size_t length = 0;
  while (length < kStockCodeSize - 1 && source[length] != '\0') ++length;
  std::memcpy(destination, source, length);
  destination[length] = '\0';
}

struct QVStockKey {
  QVStockKey() = default;
  // A code of 20 or more characters gives an empty code rather than a cut one: a cut code names another stock.
  QVStockKey(uint8_t market_code, const char* code_text) : market(market_code) {
    if (!code_text) return;
    size_t length = 0;
    while (length < kStockCodeSize && code_text[length] != '\0') ++length;
    if (length < kStockCodeSize) CopyStockCode(code, code_text);
  }
  QVStockKey(const QVStockKey& other) = default;
  QVStockKey& operator=(const QVStockKey& other) {
    if (this == &other) return *this;
    market = other.market;
    if (other.code[0] == '\0') {
      std::memset(code, 0, sizeof(code));
    } else {
      CopyStockCode(code, other.code);
    }
    return *this;
  }

  // The host's numeric market code.
  uint8_t market = 0;
  // NUL-terminated; the bytes after the NUL carry no meaning.
  char code[kStockCodeSize] = {};
};

// The host fills request records that hold keys: the layout is shared.
static_assert(sizeof(QVStockKey) == 1 + kStockCodeSize);

// Keys order by market code, then by the code's bytes (unsigned) up to its NUL; equal keys name one stock.
inline std::strong_ordering operator<=>(const QVStockKey& left, const QVStockKey& right) {
  if (left.market != right.market) return left.market <=> right.market;
  for (size_t i = 0; i < kStockCodeSize; ++i) {
    auto a = static_cast<unsigned char>(left.code[i]);
    auto b = static_cast<unsigned char>(right.code[i]);
    if (a != b) return a <=> b;
    if (a == 0) break;
  }
  return std::strong_ordering::equal;
}

inline bool operator==(const QVStockKey& left, const QVStockKey& right) { return (left <=> right) == 0; }

}  // namespace zel
