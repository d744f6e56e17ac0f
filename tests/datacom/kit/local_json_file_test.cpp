// The local list files that the address table names. The table is read once per process, so one program folder
// with every case's entry serves the whole test program.
#include "datacom/kit/local_json_file.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/app/program_folder.h"
#include "tests/support/temp_folder.h"

namespace zel {
namespace {

using namespace std::string_literals;

// The program folder with every case's files, removed when the test program ends.
struct ListFiles {
  ListFiles() {
    folder.Write("Config/urlcom.xml",
                 "<root><lists><good>Config/good.json</good><nul>Config/nul.json</nul><bad>Config/bad.json</bad>"
                 "<missing>Config/missing.json</missing><empty>Config/empty.json</empty></lists></root>");
    folder.Write("Config/good.json", R"({"list": [1, 2]})");
    folder.Write("Config/nul.json", "{\"list\": []}\0garbage"s);
    folder.Write("Config/bad.json", "{\"list\": [");
    folder.Write("Config/empty.json", "");
    OverrideProgramFolder(folder.Path());
  }

  TempFolder folder;
};

void UseListFiles() { static const ListFiles files; }

TEST(LocalJsonFileTest, AFileIsParsedUpToItsFirstNulAndFailuresGiveANullRoot) {
  UseListFiles();
  struct Case {
    const char* name;
    const char* entry;
    bool has_list;
    unsigned list_size;
  } cases[] = {
      {"present", "good", true, 2},      {"a NUL ends the text", "nul", true, 0},
      {"not JSON", "bad", false, 0},     {"missing file", "missing", false, 0},
      {"empty file", "empty", false, 0}, {"no such entry", "nothing", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json::Value root = ReadLocalJsonFile("lists", c.entry);
    EXPECT_EQ(root.isObject(), c.has_list);
    if (c.has_list) {
      EXPECT_EQ(root["list"].size(), c.list_size);
    } else {
      EXPECT_TRUE(root.isNull());
    }
  }
}

}  // namespace
}  // namespace zel
