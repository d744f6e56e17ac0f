/*
 * Tests the downloader's version check against a local HTTP server provided by UpdateFixture. Each
 * test writes a local list, publishes a server list, and then calls one of two methods.
 * checkVersionUpdate fetches the server list into Update/filelists.xml and compares the two IDs,
 * and checkVersion compares against the list already fetched. IDs compare as unsigned 64-bit
 * numbers, and every failure comes back as a Status whose cause the tests match exactly or by
 * prefix. The file also covers parseFileList and correctLocalFileList, and the failing calls write
 * no ERROR line themselves.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include "platform/text/wide_text.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"
#include "tests/updater/download/update_fixture.h"
#include "updater/filelist/file_md5.h"

namespace zel {
namespace {

// An empty subclass gives these tests their own suite name while inheriting program_, the server
// and the list helpers from UpdateFixture.
class VersionCheckTest : public UpdateFixture {};

// The cases catch text comparison and narrow integers. Compared as text, "10" vs "9" would report
// an update. "2147483648" vs "2147483649" would wrap in signed 32 bits, and "1099511627776" would
// not fit 32 bits at all. "18446744073709551615" is the largest accepted value. Only a strictly
// greater server ID counts as newer, so equal IDs give false.
TEST_F(VersionCheckTest, IdentifiersCompareAsUnsigned64BitNumbers) {
  struct Case {
    std::string local;
    std::string server;
    bool newer;
  } cases[] = {
      {"10", "9", false},
      {"9", "10", true},
      {"20240601", "20240601", false},
      {"2147483648", "2147483649", true},
      {"2147483649", "2147483648", false},
      {"1099511627776", "1099511627777", true},
      {"99999999999", "100000000000", true},
      {"99999999999", "20260315", false},
      {"18446744073709551614", "18446744073709551615", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.local + " vs " + c.server);
    // Both lists are rewritten on every pass, so no case inherits the previous one's IDs.
    WriteLocalList(c.local, {});
    PublishList(c.server, {});
    LogCapture log;
    StatusOr<bool> newer = MakeDownloader()->checkVersionUpdate();
    ASSERT_TRUE(newer.ok()) << newer.status().cause();
    EXPECT_EQ(*newer, c.newer);
    // The fetched list is stored as served, whether or not it turns out newer.
    EXPECT_EQ(program_.Read("Update/filelists.xml"), FileListXml(c.server, {}));
    // Exactly one line from Downloader::checkVersion records both IDs in their original text,
    // ending in CRLF.
    EXPECT_EQ(log.Count(" [Downloader::checkVersion@"), 1) << log.Text();
    EXPECT_EQ(log.Count("] 本地filelists文件ID:" + c.local + " 服务端filelists文件ID:" + c.server + "\r\n"), 1)
        << log.Text();
    EXPECT_EQ(log.Count("ERROR"), 0) << log.Text();
    // A fresh downloader reading only the stored list must reach the same verdict.
    EXPECT_EQ(FoundNewer(MakeDownloader()->checkVersion()), c.newer);
  }
}

// An ID must be bare decimal digits that fit 64 bits. A sign, a leading space, trailing letters, a
// minus and 2^64 are all refused. The cause names the file holding the bad ID and repeats the ID
// as it was written.
TEST_F(VersionCheckTest, IdentifiersThatAreNoNumbersAreRefusedByName) {
  struct Case {
    std::string local;
    std::string server;
    std::string refused;
    bool refused_is_local;
  } cases[] = {
      {"abc", "5", "abc", true}, {"7", "+8", "+8", false}, {" 7", "8", " 7", true},
      {"7", "8x", "8x", false},  {"7", "-1", "-1", false}, {"7", "18446744073709551616", "18446744073709551616", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.local + " vs " + c.server);
    WriteLocalList(c.local, {});
    PublishList(c.server, {});
    LogCapture log;
    // The refused ID lives either in the local filelists.xml or in the fetched copy under Update,
    // and the cause must name that file.
    std::string path = WideToUtf8(program_.Path(c.refused_is_local ? "filelists.xml" : "Update/filelists.xml"));
    const std::string cause = "文件列表ID不是数字：" + path + " ID：" + c.refused;
    EXPECT_EQ(MakeDownloader()->checkVersionUpdate().status().cause(), cause);
    // checkVersion gets the same cause because it reads the server copy that the previous call
    // stored.
    EXPECT_EQ(MakeDownloader()->checkVersion().status().cause(), cause);
    EXPECT_EQ(log.Count("ERROR"), 0) << "the caller records it: " << log.Text();
  }
}

// When Update is a symlink to a folder, the check deletes the link and creates a real folder
// before saving the list. The link's target must therefore stay empty, and the log names the
// folder with its trailing slash.
TEST_F(VersionCheckTest, UpdateFolderLinkIsReplacedBeforeTheListIsFetched) {
  TempFolder elsewhere;
  std::filesystem::create_directory_symlink(elsewhere.path(), program_.path() / "Update");
  WriteLocalList("1", {});
  PublishList("2", {});
  LogCapture log;
  EXPECT_TRUE(FoundNewer(MakeDownloader()->checkVersionUpdate()));
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
  EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::symlink_status(program_.path() / "Update")));
  EXPECT_EQ(program_.Read("Update/filelists.xml"), FileListXml("2", {}));
  EXPECT_EQ(log.Count("] 升级目录是符号链接，已删除该链接并新建目录：" + WideToUtf8(program_.Path("Update/")) + "\r\n"),
            1)
      << log.Text();
}

// Only the IDs decide. A changed digest under an equal ID still means no update.
TEST_F(VersionCheckTest, EqualIdentifiersMeanNoUpdateWhateverTheDigests) {
  ListEntry entry{.md5 = Md5Of("old"), .name = "ZelWeb.exe"};
  WriteLocalList("12", {entry});
  entry.md5 = Md5Of("new");
  PublishList("12", {entry});
  StatusOr<bool> newer = MakeDownloader()->checkVersionUpdate();
  ASSERT_TRUE(newer.ok()) << newer.status().cause();
  EXPECT_FALSE(*newer);
}

// Each case starts from a working setup (settings at BaseUrl, local ID 1, server ID 2) and breaks
// one thing. Every failure must return within 10 s. No ID line may be logged, which shows the
// comparison was never reached.
TEST_F(VersionCheckTest, NoAnswerMeansNoUpdateWithTheReasonGiven) {
  std::string settings = WideToUtf8(program_.Path("Config/urlconfig.xml"));
  std::string server_list = WideToUtf8(program_.Path("Update/filelists.xml"));
  std::string local_list = WideToUtf8(program_.Path("filelists.xml"));
  // A port that nobody listens on any more, and a server whose certificate nobody trusts.
  int closed_port = 0;
  {
    // The server is started and then destroyed at the end of the block, which leaves a port that
    // just had a listener and now has none.
    LocalHttpServer gone;
    gone.Start();
    closed_port = gone.port();
  }
  // An HTTPS server whose certificate the client rejects as self-signed.
  LocalHttpServer untrusted(LocalHttpServer::Scheme::kHttps);
  // It serves a valid list, so the certificate is the only possible reason for failure.
  untrusted.server().Get("/update/filelists.xml", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(FileListXml("2", {}), "text/xml");
  });
  untrusted.Start();
  const std::string list_failure = "下载文件列表失败：";
  const std::string closed = "http://127.0.0.1:" + std::to_string(closed_port) + "/update/";
  // The cause as it begins; what follows it comes from the library.
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string cause;
  } cases[] = {
      {"no update address", [this] { WriteSettings(""); }, "升级配置缺少设置：update，文件：" + settings},
      {"no settings file", [this] { std::filesystem::remove(program_.path() / "Config/urlconfig.xml"); },
       "读取升级配置失败：" + settings + ": 文件不存在或无法解密"},
      {"list missing on the server", [this] { Unserve("filelists.xml"); },
       list_failure + BaseUrl() + "filelists.xml: HTTP 404"},
      {"empty list on the server", [this] { Serve("filelists.xml", ""); },
       list_failure + BaseUrl() + "filelists.xml: cannot get remote file size: HTTP 200, content length 0"},
      {"connection refused", [&] { WriteSettings(closed); },
       list_failure + closed +
           "filelists.xml: cannot get remote file size: Couldn't connect to server: Failed to connect to "
           "127.0.0.1 port " +
           std::to_string(closed_port)},
      {"untrusted certificate", [&] { WriteSettings(untrusted.BaseUrl() + "/update/"); },
       list_failure + untrusted.BaseUrl() +
           "/update/filelists.xml: cannot get remote file size: SSL peer certificate or SSH remote key was not OK: "
           "SSL certificate problem: self-signed certificate"},
      {"server list without filelist", [this] { Serve("filelists.xml", R"(<files ID="99"/>)"); },
       "读取文件列表ID失败：" + server_list + ": 缺少filelist元素"},
      {"server list without ID", [this] { Serve("filelists.xml", "<filelist/>"); },
       "读取文件列表ID失败：" + server_list + ": 缺少ID属性"},
      {"server list broken", [this] { Serve("filelists.xml", "<filelist ID=\"2\""); },
       "读取文件列表ID失败：" + server_list},
      {"no local list", [this] { std::filesystem::remove(program_.path() / "filelists.xml"); },
       "读取文件列表ID失败：" + local_list + ": 文件不存在或无法解密"},
      // Last: the list trickles from now on. 10 kB at 100 bytes a second would take 100 s.
      {"list trickles",
       [this] {
         // The list is padded with a 10000-space XML comment. It stays well formed but is long
         // enough that the rate check fires long before the transfer ends.
         Serve("filelists.xml", FileListXml("2", {}) + "<!--" + std::string(10000, ' ') + "-->");
         ServeTrickling("filelists.xml");
       },
       list_failure + BaseUrl() + "filelists.xml: Operation too slow: less than 1024 bytes/sec on average over " +
           std::to_string(kAverageRateWindowSeconds) + " seconds, HTTP 200"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The baseline is restored on every pass because earlier arrange steps rewrote settings or
    // deleted files.
    WriteSettings(BaseUrl());
    WriteLocalList("1", {});
    PublishList("2", {});
    c.arrange();
    LogCapture log;
    auto started = std::chrono::steady_clock::now();
    StatusOr<bool> newer = MakeDownloader()->checkVersionUpdate();
    // For the trickling case a full transfer would take about 100 s. Only the average-rate abort
    // over kAverageRateWindowSeconds keeps it under 10 s.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10)) << "bounded";
    // rfind(prefix, 0) == 0 is a starts-with test, which leaves the library's wording after the
    // prefix unchecked.
    EXPECT_EQ(newer.status().cause().rfind(c.cause, 0), 0u) << newer.status().cause();
    EXPECT_EQ(log.Count("本地filelists文件ID"), 0) << log.Text();
    EXPECT_EQ(log.Count("ERROR"), 0) << "the caller records it: " << log.Text();
  }
}

// A successful fetch first stores list 2. A 404 page or a body that never arrives must then leave
// that stored file untouched and leave no filelists.xml.part behind. The status code also tells
// the cases apart: kNotFound for the 404 and kIoError for the stall.
TEST_F(VersionCheckTest, FailedFetchNeverWritesItsBodyAsTheList) {
  WriteLocalList("1", {});
  PublishList("2", {});
  ASSERT_TRUE(FoundNewer(MakeDownloader()->checkVersionUpdate()));
  const std::string fetched = program_.Read("Update/filelists.xml");
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string cause;
    StatusCode code;
  } cases[] = {
      {"an error page", [this] { Unserve("filelists.xml"); }, "HTTP 404", StatusCode::kNotFound},
      {"a silent server",
       [this] {
         // List 3 is published before the server goes silent, so any body that did get written
         // would differ from the stored list 2.
         PublishList("3", {});
         ServeSilently("filelists.xml");
       },
       "Timeout was reached: Operation too slow. Less than 1 bytes/sec transferred the last " +
           std::to_string(kStallWindowSeconds) + " seconds, HTTP 200",
       StatusCode::kIoError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    LogCapture log;
    StatusOr<bool> newer = MakeDownloader()->checkVersionUpdate();
    // The stall cause names the kStallWindowSeconds window in which fewer than 1 byte per second
    // arrived.
    EXPECT_EQ(newer.status().cause(), "下载文件列表失败：" + BaseUrl() + "filelists.xml: " + c.cause);
    EXPECT_EQ(newer.status().code(), c.code);
    EXPECT_EQ(program_.Read("Update/filelists.xml"), fetched);
    EXPECT_FALSE(std::filesystem::exists(program_.path() / "Update/filelists.xml.part"));
    EXPECT_TRUE(FoundNewer(MakeDownloader()->checkVersion())) << "the list fetched before still counts";
  }
}

// The cap is 16 MiB = 16 << 20 = 16777216 bytes. The served list is (16 << 20) + 1 bytes of
// padding plus its markup, so it is just over the cap. The download is refused with kTooLarge.
TEST_F(VersionCheckTest, ListsFarLargerThanAnyRealOneAreRefusedBeforeParsing) {
  WriteSettings(BaseUrl());
  WriteLocalList("1", {});
  // A well-formed list, padded past 16 MiB.
  std::string huge = "<filelist ID=\"2\"><!--" + std::string((16 << 20) + 1, 'x') + "--></filelist>";
  Serve("filelists.xml", huge);
  StatusOr<bool> fetched = MakeDownloader()->checkVersionUpdate();
  EXPECT_EQ(fetched.status().cause(), "文件列表过大，拒绝下载：" + BaseUrl() + "filelists.xml 上限：16777216");
  EXPECT_EQ(fetched.status().code(), StatusCode::kTooLarge);

  // Writing the oversized list straight to disk bypasses the download cap, so the separate size
  // check before parsing can be tested.
  program_.Write("Update/filelists.xml", huge);
  const std::string refused = "文件列表过大，拒绝解析：" + WideToUtf8(program_.Path("Update/filelists.xml")) +
                              " 大小：" + std::to_string(huge.size()) + " 上限：16777216";
  EXPECT_EQ(MakeDownloader()->checkVersion().status().cause(), refused);
  // checkVersion and parseFileList give the same cause, and it includes the actual size in bytes.
  EXPECT_EQ(MakeDownloader()->parseFileList(program_.Path("Update/filelists.xml")).status().cause(), refused);
  program_.Write("Update/filelists.xml", FileListXml("2", {}));
  EXPECT_TRUE(FoundNewer(MakeDownloader()->checkVersion())) << "a list of normal size is read";
}

// The entry count is capped at 100000. One entry more is refused with kTooLarge, while exactly
// 100000 parse.
TEST_F(VersionCheckTest, ListsWithMoreEntriesThanAnyRealOneAreRefused) {
  // Tiny entries: 100,001 of them fit well under the 16 MiB cap.
  auto list = [](size_t entries) {
    std::string xml = "<filelist ID=\"2\">";
    // Each entry is at most 36 bytes, so 100001 of them come to about 3.6 MB. That is far under
    // the byte cap, so only the count limit can trip.
    for (size_t i = 0; i < entries; ++i) xml += "<file name=\"f" + std::to_string(i) + "\" localpath=\"\\\"/>";
    return xml + "</filelist>";
  };
  std::wstring path = program_.Write("Update/filelists.xml", list(100001));
  StatusOr<FileMap> map = MakeDownloader()->parseFileList(path);
  EXPECT_EQ(map.status().cause(), "文件列表条目过多，拒绝解析：" + WideToUtf8(path) + " 上限：100000");
  EXPECT_EQ(map.status().code(), StatusCode::kTooLarge);

  program_.Write("Update/filelists.xml", list(100000));
  map = MakeDownloader()->parseFileList(path);
  ASSERT_TRUE(map.ok()) << map.status().cause();
  EXPECT_EQ(map->size(), 100000u);
}

TEST_F(VersionCheckTest, ParserKeysEntriesByFolderAndNameAndKeepsTheLaterDuplicate) {
  std::string path = WideToUtf8(program_.Write(
      "list.xml", FileListXml("5", {{.md5 = "aaa", .name = "a.dll", .localpath = "\\bin\\", .version = "1"},
                                    {.md5 = "bbb", .name = "a.dll", .localpath = "\\bin\\", .version = "2"},
                                    {.md5 = "ccc", .name = "ZelWeb.exe", .localpath = "\\", .zipsize = 30}})));
  LogCapture log;
  StatusOr<FileMap> map = MakeDownloader()->parseFileList(Utf8ToWide(path));
  ASSERT_TRUE(map.ok()) << map.status().cause();
  // Parsing logs one line naming the file it starts on.
  EXPECT_EQ(log.Count("] 开始解析：" + path + "\r\n"), 1) << log.Text();
  ASSERT_EQ(map->size(), 2u);
  const FileInfo& dll = map->at(program_.Path("bin/a.dll"));
  EXPECT_EQ(dll.md5, L"bbb");
  EXPECT_EQ(dll.version, L"2");
  EXPECT_EQ(dll.localpath, L"/bin/");
  EXPECT_EQ(map->at(program_.Path("ZelWeb.exe")).zipsize, 30);
}

// Three failures are checked: a missing file, a root element other than filelist, and truncated
// XML. The truncated case is matched by prefix, since its tail comes from the XML parser.
TEST_F(VersionCheckTest, ParserRefusesMissingAndForeignDocuments) {
  LogCapture log;
  auto downloader = MakeDownloader();
  std::wstring other = program_.Write("other.xml", R"(<files ID="3"><file name="x"/></files>)");
  std::wstring broken = program_.Write("broken.xml", "<filelist ID=\"3\"><file");
  EXPECT_EQ(downloader->parseFileList(program_.Path("missing.xml")).status().cause(),
            "文件不存在：" + WideToUtf8(program_.Path("missing.xml")));
  EXPECT_EQ(downloader->parseFileList(other).status().cause(),
            "解析文件失败：" + WideToUtf8(other) + ": 缺少filelist元素");
  std::string unreadable = downloader->parseFileList(broken).status().cause();
  EXPECT_EQ(unreadable.rfind("解析文件失败：" + WideToUtf8(broken) + ": ", 0), 0u) << unreadable;
  EXPECT_EQ(log.Count("ERROR"), 0) << "the caller records it: " << log.Text();
}

// correctLocalFileList rewrites recorded digests from the files on disk. a.dll is recorded in
// uppercase, so it is replaced by the lowercase computed value and logged even though only letter
// case differs. b.dll already matches and is left alone. gone.dll does not exist and keeps
// "recorded" unlogged.
TEST_F(VersionCheckTest, LocalDigestsAreCorrectedFromTheFilesOnDisk) {
  program_.Write("bin/a.dll", "installed a");
  program_.Write("b.dll", "installed b");
  std::string upper = WideToUtf8(GetFileMd5(program_.Path("bin/a.dll")).value());
  // Uppercasing yields the same hex value written with different text.
  std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
  FileMap map;
  map[program_.Path("bin/a.dll")].md5 = Utf8ToWide(upper);
  map[program_.Path("b.dll")].md5 = GetFileMd5(program_.Path("b.dll")).value();
  map[program_.Path("gone.dll")].md5 = L"recorded";
  // Nobody writes to the FIFO: a digest that opened it for reading the usual way would wait for good.
  ASSERT_EQ(::mkfifo(WideToUtf8(program_.Path("c.dll")).c_str(), 0600), 0);
  map[program_.Path("c.dll")].md5 = L"recorded";

  LogCapture log;
  // The second argument is a separate copy, so the map being changed is not also the one passed
  // alongside it.
  ASSERT_TRUE(MakeDownloader()->correctLocalFileList(map, FileMap(map)).ok());
  std::string lower = WideToUtf8(GetFileMd5(program_.Path("bin/a.dll")).value());
  EXPECT_EQ(map[program_.Path("bin/a.dll")].md5, Utf8ToWide(lower));
  EXPECT_EQ(map[program_.Path("gone.dll")].md5, L"recorded");
  EXPECT_EQ(log.Count("] 修正文件MD5：" + WideToUtf8(program_.Path("bin/a.dll")) + " 记录MD5: " + upper +
                      " 计算MD5: " + lower + "\r\n"),
            1)
      << log.Text();
  // A file that cannot be digested gets an empty digest rather than keeping its recorded one.
  EXPECT_EQ(map[program_.Path("c.dll")].md5, L"") << "no digest that a list could name";
  const std::string fifo = WideToUtf8(program_.Path("c.dll"));
  EXPECT_EQ(log.Count("] 修正文件MD5：" + fifo + " 记录MD5: recorded 计算MD5: ，错误原因：read " + fifo +
                      ": not a regular file\r\n"),
            1)
      << log.Text();
  // Only a.dll and c.dll are logged. b.dll matched and gone.dll was skipped.
  EXPECT_EQ(log.Count("修正文件MD5"), 2);

  FileMap empty;
  // An empty local map is refused outright with its own cause.
  EXPECT_EQ(MakeDownloader()->correctLocalFileList(empty, map).cause(), "本地filelists文件没有条目");
}

}  // namespace
}  // namespace zel
