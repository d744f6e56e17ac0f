// JSON text as the tests write answers and fields, parsed for the code that reads values. The test's thread only.
#pragma once

#include <gtest/gtest.h>
#include <json/json.h>

#include <string>

namespace zel {

// The value of `text`; a null value, with a test failure naming the text, when it is no JSON.
inline Json::Value ParseJson(const std::string& text) {
  Json::Value root;
  EXPECT_TRUE(Json::Reader().parse(text, root)) << text;
  return root;
}

}  // namespace zel
