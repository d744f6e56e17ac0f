/*
 * Tests for loading the URL table and for the dispatcher that looks addresses up in it. Each test
 * writes Config files into a temporary program folder, calls LoadUrlConfig into a fresh UrlTable,
 * and compares three things with what the files should give: the module-to-interface-to-address
 * table, the loaded flag and the unreadable text. When both the plain XML file and the encrypted
 * file exist, the plain one is read. The load also makes the program folder the current directory,
 * so the fixture puts the directory and the folder override back after each test. The dispatcher
 * loads its table only once per process, so its tests run in child processes.
 */
#include "datacom/plugin/url_table.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "datacom/plugin/qv_business_manager.h"
#include "platform/app/program_folder.h"
#include "tests/support/encrypted_fixtures.h"
#include "tests/support/temp_folder.h"

namespace zel {
namespace {

// Both paths are relative to the program folder, and each unreadable message checked below begins
// with one of them.
constexpr char kConfig[] = "Config/urlcom.xml";
constexpr char kSealedConfig[] = "Config/urlcom.xml.yt";

// The table is read from the program folder, which the load also makes the current directory: both go back to
// what they were after each test.
class UrlTableTest : public ::testing::Test {
 protected:
  // Pointing the program folder at the temporary folder is what makes LoadUrlConfig read the files
  // each test writes there.
  void SetUp() override { OverrideProgramFolder(folder_.Path()); }
  void TearDown() override {
    // The load changes the current directory, so without this the next test would start inside a
    // folder that belongs to this one.
    std::filesystem::current_path(previous_directory_);
    OverrideProgramFolder(L"");
  }

  TempFolder folder_;
  // This is captured when the fixture is built, before SetUp runs and before any load moves the
  // directory, so TearDown has the true starting point.
  std::filesystem::path previous_directory_ = std::filesystem::current_path();
};

// A module with no interfaces still appears, as an empty inner table. A repeated module merges
// into the first one, and for a repeated interface the later value replaces the earlier one. Only
// the element named "root" is read as the top, and it needs child elements. A failed load leaves
// the table empty.
TEST_F(UrlTableTest, ReadsModulesAndInterfacesAsTheFileHasThem) {
  // In the entities case, the attributes and the comment are skipped. An interface element that
  // holds only a child element reads as an empty address, and the child is not read as an
  // interface.
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    bool loaded;
    UrlTable table;
  } cases[] = {
      {"an empty module still counts", {{kConfig, "<root><earnscan/></root>"}}, true, {{"earnscan", {}}}},
      {"the later of two interfaces wins",
       {{kConfig, "<root><corepool><top>http://a/</top><top>http://b/</top></corepool></root>"}},
       true,
       {{"corepool", {{"top", "http://b/"}}}}},
      {"a module twice is one module",
       {{kConfig, "<root><m><a>1</a></m><n/><m><b>2</b><a>3</a></m></root>"}},
       true,
       {{"m", {{"a", "3"}, {"b", "2"}}}, {"n", {}}}},
      {"letter case is kept",
       {{kConfig, "<root><EarnScan><Top>x</Top></EarnScan></root>"}},
       true,
       {{"EarnScan", {{"Top", "x"}}}}},
      {"blanks around an address are kept",
       {{kConfig, "<root><m><a>  http://x/ \t</a></m></root>"}},
       true,
       {{"m", {{"a", "  http://x/ \t"}}}}},
      {"entities are decoded; attributes, comments and deeper elements are not read",
       {{kConfig,
         "<root><!-- note --><m kind=\"1\"><a k=\"v\">http://h/?a=1&amp;b=2</a><b><deep>x</deep></b></m></root>"}},
       true,
       {{"m", {{"a", "http://h/?a=1&b=2"}, {"b", ""}}}}},
      {"text stays UTF-8",
       {{kConfig, "<root><m><a>http://例子/路径</a></m></root>"}},
       true,
       {{"m", {{"a", "http://例子/路径"}}}}},
      {"the encrypted form",
       {{kSealedConfig, EncryptAead("<root><m><a>sealed</a></m></root>")}},
       true,
       {{"m", {{"a", "sealed"}}}}},
      {"the older encrypted form",
       {{kSealedConfig, EncryptLegacyAes(PadForLegacyAes("<root><m><a>legacy</a></m></root>"))}},
       true,
       {{"m", {{"a", "legacy"}}}}},
      {"the plain file before the encrypted one",
       {{kConfig, "<root><m><a>plain</a></m></root>"}, {kSealedConfig, EncryptAead("<root><m><a>x</a></m></root>")}},
       true,
       {{"m", {{"a", "plain"}}}}},
      {"no file", {}, false, {}},
      {"no root element", {{kConfig, "<config><m><a>x</a></m></config>"}}, false, {}},
      {"a root without modules", {{kConfig, "<root>text</root>"}}, false, {}},
      {"not XML", {{kConfig, "<root><m>"}}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Config is cleared before each case so that a file written by an earlier case, such as the
    // plain file of "the plain file before the encrypted one", cannot be read by the next.
    std::filesystem::remove_all(folder_.path() / "Config");
    for (const auto& [file, bytes] : c.files) folder_.Write(file, bytes);
    // Each case gets a fresh table, because the comparison covers the whole table and a failed
    // load must leave it empty.
    UrlTable table;
    UrlTableLoad load = LoadUrlConfig(table);
    EXPECT_EQ(load.loaded, c.loaded);
    EXPECT_EQ(table, c.table);
  }
}

// Only a regular file within the cap is read, neither waited on nor taken through a link; a table that does not
// decrypt or parse names its file and why.
TEST_F(UrlTableTest, ATableThatCannotBeReadSaysWhy) {
  // One valid sealed table is damaged below, and a second is sealed under another 32-byte key, so
  // authentication fails while the bytes stay well-formed.
  const std::string sealed = EncryptAead("<root><m><a>x</a></m></root>");
  std::string flipped = sealed;
  // Flipping one bit of the middle byte keeps the length, so the AES fallback still fails on its
  // block-size check for that same length.
  flipped[flipped.size() / 2] ^= 0x04;
  const std::string other_key = EncryptAead("<root><m><a>x</a></m></root>", std::string(32, 'k'));
  // Each case lays out Config through make and gives the expected unreadable text. When that text
  // ends in ": ", only its start is checked, because the parser's own detail follows.
  struct Case {
    const char* name;
    std::function<void()> make;
    std::string unreadable;
  } cases[] = {
      {"no file at all", [] {}, ""},
      {"a FIFO as the encrypted table",
       [this] { ASSERT_EQ(mkfifo((folder_.path() / kSealedConfig).c_str(), 0600), 0); },
       "Config/urlcom.xml.yt: not a regular file"},
      {"a FIFO as the plain table, an encrypted one beside it",
       [this, &sealed] {
         // A FIFO as the plain file makes the load fail even though a valid encrypted file sits
         // beside it. The encrypted file is not tried, and the load must return rather than wait
         // on the FIFO for a writer.
         ASSERT_EQ(mkfifo((folder_.path() / kConfig).c_str(), 0600), 0);
         folder_.Write(kSealedConfig, sealed);
       },
       "Config/urlcom.xml: not a regular file"},
      {"a link to a table outside Config",
       [this] {
         folder_.Write("elsewhere.xml", "<root><m><a>x</a></m></root>");
         // The link points at a well-formed table, so the load fails only because it refuses to
         // follow the link.
         std::filesystem::create_symlink(folder_.path() / "elsewhere.xml", folder_.path() / kConfig);
       },
       "Config/urlcom.xml: a link"},
      {"a folder", [this] { std::filesystem::create_directory(folder_.path() / kConfig); },
       "Config/urlcom.xml: not a regular file"},
      {"a truncated encrypted table", [this, &sealed] { folder_.Write(kSealedConfig, sealed.substr(0, 20)); },
       "Config/urlcom.xml.yt: ChaCha20-Poly1305: shorter than 28 bytes; AES-128-ECB: 20 bytes, not a whole number of "
       "16-byte blocks"},
      {"a bit flipped", [this, &flipped] { folder_.Write(kSealedConfig, flipped); },
       "Config/urlcom.xml.yt: ChaCha20-Poly1305: does not authenticate; AES-128-ECB: " +
           std::to_string(flipped.size()) + " bytes, not a whole number of 16-byte blocks"},
      {"another key", [this, &other_key] { folder_.Write(kSealedConfig, other_key); },
       "Config/urlcom.xml.yt: ChaCha20-Poly1305: does not authenticate; AES-128-ECB: " +
           std::to_string(other_key.size()) + " bytes, not a whole number of 16-byte blocks"},
      {"an older form with a bit flipped",
       [this] {
         std::string legacy = EncryptLegacyAes(PadForLegacyAes("<root><m><a>x</a></m></root>"));
         // ECB decrypts each 16-byte block on its own, so a bit flipped in byte 3 garbles only the
         // first block. The text still decrypts but no longer parses, which the message reports
         // after "decrypted".
         legacy[3] ^= 0x10;
         folder_.Write(kSealedConfig, legacy);
       },
       "Config/urlcom.xml.yt: ChaCha20-Poly1305: does not authenticate; AES-128-ECB: decrypted, does not parse: "},
      {"not XML", [this] { folder_.Write(kConfig, "<root><m>"); }, "Config/urlcom.xml: does not parse: "},
      {"no root element", [this] { folder_.Write(kConfig, "<config><m><a>x</a></m></config>"); },
       "Config/urlcom.xml: no element \"root\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder_.path() / "Config");
    // Config exists but is empty, so "no file at all" tests a missing file rather than a missing
    // folder.
    std::filesystem::create_directory(folder_.path() / "Config");
    c.make();
    UrlTable table;
    UrlTableLoad load = LoadUrlConfig(table);
    // Every unreadable case leaves loaded false and the table empty.
    EXPECT_FALSE(load.loaded);
    EXPECT_TRUE(table.empty());
    // An expected text without a trailing ": " must match exactly. So "no file at all", whose
    // expected text is empty, requires an empty unreadable message even though nothing loaded.
    EXPECT_TRUE(load.unreadable.starts_with(c.unreadable) &&
                (c.unreadable.ends_with(": ") || load.unreadable == c.unreadable))
        << load.unreadable;
  }
}

// Only the directory change is checked here, and it happens whether or not a table exists.
TEST_F(UrlTableTest, MakesTheProgramFolderTheCurrentDirectory) {
  UrlTable table;
  (void)LoadUrlConfig(table);
  EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), folder_.path()));
}

TEST_F(UrlTableTest, AProgramFolderThatCannotBeEnteredLeavesTheCurrentDirectory) {
  folder_.Write("Config/urlcom.xml", "<root><m><a>here</a></m></root>");
  std::filesystem::current_path(folder_.path());
  // The program folder now names a folder that does not exist, so changing into it fails. The
  // directory set just above stays current, and Config/urlcom.xml is still read relative to it.
  OverrideProgramFolder(folder_.Path("missing"));
  UrlTable table;
  EXPECT_TRUE(LoadUrlConfig(table).loaded);
  EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), folder_.path()));
  EXPECT_EQ(table["m"]["a"], "here");
}

// The dispatcher loads its table once per process, so each of these runs in a child process of its own. The
// check returns what went wrong, or nothing.
void ExpectInFreshProcess(const std::function<std::string()>& check) {
  // EXPECT_EXIT runs the block in a child process. The failure text is written to stderr so it
  // shows in the test output, exit code 0 alone marks success, and the empty pattern accepts any
  // stderr.
  EXPECT_EXIT(
      {
        std::string failure = check();
        std::fputs(failure.c_str(), stderr);
        std::exit(failure.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(UrlTableTest, TheDispatcherLoadsOnFirstLookupAndNeverAgain) {
  // The address has blanks on both sides. The lookup must return it with those blanks, as the
  // table keeps them.
  folder_.Write(kConfig, "<root><earnscan><index> http://127.0.0.1:1/index </index></earnscan></root>");
  ExpectInFreshProcess([this]() -> std::string {
    QVBusinessManager& dispatcher = QVBusinessManager::GetInstance();
    if (dispatcher.GetUrl("earnscan", "index") != " http://127.0.0.1:1/index ") return "address not found";
    const std::string& missing = dispatcher.GetUrl("earnscan", "top");
    // A missing interface and a missing module must both return a reference to the same empty
    // string, so this compares addresses rather than contents.
    if (!missing.empty() || &missing != &dispatcher.GetUrl("nomodule", "index")) return "not the one empty address";
    // Module names are matched with their letter case, so "EarnScan" finds nothing.
    if (!dispatcher.GetUrl("EarnScan", "index").empty()) return "letter case ignored";
    // The file is rewritten after the first lookup. The next lookup must still give the old
    // address, because the table is not read again.
    folder_.Write(kConfig, "<root><earnscan><index>changed</index></earnscan></root>");
    if (dispatcher.GetUrl("earnscan", "index") != " http://127.0.0.1:1/index ") return "loaded twice";
    return {};
  });
}

TEST_F(UrlTableTest, AFailedFirstLoadIsNeverRetried) {
  ExpectInFreshProcess([this]() -> std::string {
    QVBusinessManager& dispatcher = QVBusinessManager::GetInstance();
    if (!dispatcher.GetUrl("earnscan", "index").empty()) return "address without a file";
    // The first lookup found no file, so this file, written afterwards, must not be picked up by a
    // later lookup.
    folder_.Write(kConfig, "<root><earnscan><index>late</index></earnscan></root>");
    if (!dispatcher.GetUrl("earnscan", "index").empty()) return "retried";
    return {};
  });
}

TEST_F(UrlTableTest, ConcurrentFirstLookupsAllSeeTheLoadedTable) {
  folder_.Write(kConfig, "<root><m><a>http://127.0.0.1:1/a</a></m></root>");
  ExpectInFreshProcess([]() -> std::string {
    std::vector<std::thread> threads;
    std::vector<std::string> seen(8);
    for (size_t i = 0; i < seen.size(); ++i) {
      // Eight threads make the first lookup at the same time, and each writes only its own slot of
      // seen. Every one must see the loaded address, so no lookup may return before the single
      // load has finished.
      threads.emplace_back([&seen, i] { seen[i] = QVBusinessManager::GetInstance().GetUrl("m", "a"); });
    }
    for (auto& thread : threads) thread.join();
    for (const std::string& url : seen) {
      if (url != "http://127.0.0.1:1/a") return "a lookup saw " + url;
    }
    return {};
  });
}

}  // namespace
}  // namespace zel
