/*
 * Checks that ReadWholeFile copies a file's exact bytes into the text on success and leaves the
 * text untouched when the path can't be opened or read.
 */
#include "datacom/kit/read_whole_file.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_folder.h"

namespace zel {
namespace {

using namespace std::string_literals;

TEST(ReadWholeFileTest, ReadsEveryByteOfTheFile) {
  TempFolder folder;
  // A NUL, a high byte and a CR LF pair show that nothing is cut off or translated.
  const std::string bytes = "{\"list\":[]}\0tail\xFF\r\n"s;
  folder.Write("Config/\xE7\xAD\x96\xE7\x95\xA5.json", bytes);
  // Pre-filled so the test sees the text replaced rather than appended to.
  std::string contents = "old";
  EXPECT_TRUE(ReadWholeFile((folder.path() / "Config/\xE7\xAD\x96\xE7\x95\xA5.json").string(), contents));
  EXPECT_EQ(contents, bytes);
}

TEST(ReadWholeFileTest, AnEmptyFileGivesAnEmptyText) {
  TempFolder folder;
  folder.Write("empty.json", "");
  std::string contents = "old";
  EXPECT_TRUE(ReadWholeFile((folder.path() / "empty.json").string(), contents));
  EXPECT_EQ(contents, "");
}

TEST(ReadWholeFileTest, WhatCannotBeOpenedOrReadGivesFalse) {
  TempFolder folder;
  folder.Write("list.json", "data");
  struct Case {
    const char* name;
    std::string path;
  } cases[] = {
      {"missing file", (folder.path() / "missing.json").string()},
      {"folder", folder.path().string()},
      {"empty path", ""},
  };
  for (const Case& c : cases) {
    std::string contents = "old";
    EXPECT_FALSE(ReadWholeFile(c.path, contents)) << c.name;
    EXPECT_EQ(contents, "old") << c.name;
  }
}

TEST(ReadWholeFileTest, ThePathEndsAtItsFirstNul) {
  TempFolder folder;
  folder.Write("list.json", "data");
  std::string contents;
  // Everything after the NUL in the path is ignored, so the plain file is read.
  EXPECT_TRUE(ReadWholeFile((folder.path() / "list.json").string() + "\0.bak"s, contents));
  EXPECT_EQ(contents, "data");
}

}  // namespace
}  // namespace zel
