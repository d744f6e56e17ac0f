/*
 * Checks how QVStockKey and CopyStockCode fill the fixed code field: they keep at most 19
 * characters followed by a NUL. Keys order by market first and then by their code bytes.
 */
#include "datacom/include/qv_stock_key.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "tests/support/response_values.h"

namespace zel {
namespace {

// The text of a code field, up to its NUL or its end.
std::string Text(const char (&code)[kStockCodeSize]) {
  // Stops at the field's end when no NUL is found, so a full field is read without running past
  // it.
  return std::string(code, std::find(code, code + kStockCodeSize, '\0'));
}

TEST(QVStockKeyTest, ConstructorKeepsCodesUpTo19CharactersAndEmptiesLongerOnes) {
  struct Case {
    std::string code;
    std::string kept;
  } cases[] = {
      {"600000", "600000"},       {"", ""}, {std::string(19, '7'), std::string(19, '7')}, {std::string(20, '7'), ""},
      {std::string(40, '7'), ""},
  };
  for (const Case& c : cases) {
    QVStockKey key(1, c.code.c_str());
    EXPECT_EQ(key.market, 1);
    EXPECT_EQ(Code(key), c.kept) << c.code.size();
    // A code too long to keep clears the whole field, not only its first byte.
    if (c.kept.empty()) {
      EXPECT_TRUE(CodeBytesAreZero(key)) << c.code.size();
    }
  }
  QVStockKey null_code(3, nullptr);
  EXPECT_EQ(null_code.market, 3);
  EXPECT_TRUE(CodeBytesAreZero(null_code));
  EXPECT_TRUE(CodeBytesAreZero(QVStockKey()));
}

TEST(CopyStockCodeTest, CopiesUpTo19CharactersAndCutsLongerOnes) {
  struct Case {
    std::string source;
    std::string copied;
  } cases[] = {
      {"000001", "000001"},
      {std::string(19, 'a'), std::string(19, 'a')},
      {std::string(20, 'b'), std::string(19, 'b')},
      {std::string(64, 'c'), std::string(19, 'c')},
      {"", ""},
  };
  for (const Case& c : cases) {
    char code[kStockCodeSize];
    // Filling with 'x' first means a copy that left out its terminator would show.
    std::memset(code, 'x', sizeof(code));
    CopyStockCode(code, c.source.c_str());
    EXPECT_EQ(Text(code), c.copied) << c.source.size();
    EXPECT_NE(std::find(code, code + kStockCodeSize, '\0'), code + kStockCodeSize) << c.source.size();
  }
}

TEST(CopyStockCodeTest, NullPointersChangeNothing) {
  char code[kStockCodeSize] = "keep";
  CopyStockCode(code, nullptr);
  EXPECT_STREQ(code, "keep");
  // A null destination must simply return.
  CopyStockCode(nullptr, "600000");
}

TEST(QVStockKeyTest, AssignmentCopiesTheCodeOrClearsAllOfIt) {
  QVStockKey target(1, "600000123");
  // The shorter code replaces the longer one, and Code shows only "12" although the old field was
  // longer.
  target = QVStockKey(2, "12");
  EXPECT_EQ(target.market, 2);
  EXPECT_EQ(Code(target), "12");

  target = QVStockKey(5, "");
  EXPECT_EQ(target.market, 5);
  EXPECT_TRUE(CodeBytesAreZero(target));

  QVStockKey self(7, "000001");
  QVStockKey& same = self;
  self = same;
  EXPECT_EQ(self.market, 7);
  EXPECT_EQ(Code(self), "000001");
}

TEST(QVStockKeyTest, AssignmentReadsAFullFieldWithoutANulSafely) {
  QVStockKey source;
  // Every byte is 'z', so the source has no terminator; the copy keeps 19 of them.
  std::memset(source.code, 'z', sizeof(source.code));
  QVStockKey target;
  target = source;
  EXPECT_EQ(Code(target), std::string(19, 'z'));
}

TEST(QVStockKeyTest, KeysOrderByMarketThenByCodeBytesUpToTheNul) {
  EXPECT_LT(QVStockKey(1, "900000"), QVStockKey(2, "000001"));
  EXPECT_LT(QVStockKey(1, "60000"), QVStockKey(1, "600000"));
  // A byte above 0x7F sorts after an ASCII digit, so code bytes compare as unsigned.
  EXPECT_LT(QVStockKey(1, "6"), QVStockKey(1, "\xE4"));
  // Bytes after the NUL do not count.
  QVStockKey stale(1, "600000");
  stale = QVStockKey(1, "60");
  EXPECT_EQ(stale, QVStockKey(1, "60"));

  std::map<QVStockKey, int> pool;
  pool[QVStockKey(1, "600000")] = 1;
  // The same key again overwrites the entry, while another market makes a second one.
  pool[QVStockKey(1, "600000")] = 2;
  pool[QVStockKey(2, "600000")] = 3;
  EXPECT_EQ(pool.size(), 2u);
  EXPECT_EQ(pool.at(QVStockKey(1, "600000")), 2);
}

}  // namespace
}  // namespace zel
