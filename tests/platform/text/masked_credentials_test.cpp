#include "platform/text/masked_credentials.h"

#include <gtest/gtest.h>

#include <string>

namespace zel {
namespace {

TEST(MaskedCredentialsTest, MasksTheCredentialsOfEveryAddress) {
  struct Case {
    std::string text;
    std::string shown;
  } cases[] = {
      {"http://user:secret@127.0.0.1:8080/x?a=b@c", "http://***@127.0.0.1:8080/x?a=b@c"},
      {"refused: https://u@h/ and ftp://a:b@c:1", "refused: https://***@h/ and ftp://***@c:1"},
      {"http://127.0.0.1/path@x", "http://127.0.0.1/path@x"},
      {"http://a@b@host#f", "http://***@host#f"},
      {"no address here @ all", "no address here @ all"},
  };
  for (const Case& c : cases) EXPECT_EQ(MaskedCredentials(c.text), c.shown) << c.text;
}

}  // namespace
}  // namespace zel
