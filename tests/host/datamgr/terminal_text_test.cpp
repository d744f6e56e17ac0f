#include "host/datamgr/terminal_text.h"

#include <gtest/gtest.h>

#include <string>

namespace zel {
namespace {

TEST(TerminalTextTest, WritesControlsAndBrokenUtf8AsEscapes) {
  struct Case {
    std::string text;
    std::string shown;
  } cases[] = {
      {"plain 行情 text", "plain 行情 text"},
      {"\x1b]0;title\x07\x1b[2K", R"(\x1b]0;title\x07\x1b[2K)"},
      {"line\r\nnext\tcell", R"(line\r\nnext\tcell)"},
      {std::string("nul\0end", 7), R"(nul\x00end)"},
      {"del\x7f c1\xc2\x9b", R"(del\x7f c1\xc2\x9b)"},
      {"a\\x1b", R"(a\\x1b)"},
      // A lone continuation byte, an overlong slash, a surrogate, a sequence cut short.
      {"\x80 \xc0\xaf \xed\xa0\x80 \xe4\xb8", R"(\x80 \xc0\xaf \xed\xa0\x80 \xe4\xb8)"},
  };
  for (const Case& c : cases) EXPECT_EQ(TerminalText(c.text), c.shown) << c.shown;
}

TEST(TerminalTextTest, LeavesNoControlRawInJson) {
  EXPECT_EQ(TerminalJson("\"a\\u001b\x7f\xc2\x9b\xff 行\""), R"("a\u001b\u007f\u009b\ufffd 行")");
}

}  // namespace
}  // namespace zel
