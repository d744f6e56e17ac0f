/*
 * Drives Downloader against a local HTTP or HTTPS server set up by UpdateFixture. Each test writes
 * the local and server file lists, publishes or serves archives, and runs DownLoad or one of its
 * steps. It then checks the files under Update, the reported totals and progress, the log records
 * caught by LogCapture, and how often each archive was requested, through Gets.
 * generateUpdateFileList picks the entries to fetch; DownLoad reads the settings and lists,
 * refuses lists it cannot install, and fetches, unpacks and verifies each archive; adoptServerList
 * installs the server list afterwards. Tests that replace the program folder or the file system
 * put them back before they end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <random>
#include <set>

#include "platform/app/program_folder.h"
#include "platform/fs/file_system.h"
#include "platform/text/wide_text.h"
#include "tests/support/small_file_system.h"
#include "tests/updater/download/update_fixture.h"
#include "updater/filelist/file_md5.h"
#include "updater/filelist/known_digests.h"
#include "updater/settings/update_settings.h"

namespace zel {
namespace {

// Digest of a file with no bytes: the folder-first archive below yields an empty file, so listing
// this digest makes that case pass, and the mismatch record shows it as the computed value.
constexpr char kEmptyMd5[] = "d41d8cd98f00b204e9800998ecf8427e";

// Keeps every (done, total) pair the downloader reports, in call order, so tests can check the
// last pair and that done never falls.
struct ProgressLog {
  std::vector<std::pair<double, double>> calls;
  void Attach(Downloader& downloader) {
    // The callback captures this, so the log must stay alive for as long as the downloader may
    // report progress.
    downloader.setProgressCallback([this](double done, double total) { calls.emplace_back(done, total); });
  }
};

// Bytes that deflate cannot shrink much: the archive is about as large as the file.
std::string Incompressible(size_t size) {
  // Seeding with the size makes equal sizes give equal bytes on every run.
  std::mt19937 random(size);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

// Turns a list entry into the FileInfo the downloader keeps: text is widened, backslashes in both
// paths become forward slashes, matching the /bin/ form the downloader's own update list shows,
// and the sizes become unsigned.
FileInfo ToInfo(const ListEntry& entry) {
  auto slashes = [](std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return Utf8ToWide(path);
  };
  // Fields go in FileInfo's order: digest, name, both paths, restart, type, version, then archive
  // size and file size.
  return FileInfo{Utf8ToWide(entry.md5),
                  Utf8ToWide(entry.name),
                  slashes(entry.localpath),
                  slashes(entry.remotepath),
                  entry.restart,
                  entry.type,
                  Utf8ToWide(entry.version),
                  static_cast<std::uint64_t>(entry.zipsize),
                  static_cast<std::uint64_t>(entry.filesize)};
}

class DownloadTest : public UpdateFixture {
 protected:
  // Plain HTTP unless a parameterised test asks for HTTPS.
  explicit DownloadTest(LocalHttpServer::Scheme scheme = LocalHttpServer::Scheme::kHttp) : UpdateFixture(scheme) {}

  // Local and server lists on disk, as the version check leaves them.
  void WriteLists(const std::vector<ListEntry>& local, const std::vector<ListEntry>& server) {
    WriteLocalList("1", local);
    program_.Write("Update/filelists.xml", FileListXml("2", server));
  }
};

// Each case changes one field of the server's copy of a.dll. A changed md5, restart, type,
// remotepath or filesize makes it a download; version or zipsize alone does not.
TEST_F(DownloadTest, UpdateListHoldsNewEntriesAndEntriesThatDifferInComparedFields) {
  ListEntry base{.md5 = Md5Of("v1"),
                 .name = "a.dll",
                 .localpath = "\\bin\\",
                 .restart = 0,
                 .type = 1,
                 .zipsize = 100,
                 .filesize = 200};
  struct Case {
    const char* field;
    std::function<void(ListEntry&)> change;
    bool downloaded;
  } cases[] = {
      {"md5", [](ListEntry& e) { e.md5 = Md5Of("v2"); }, true},
      {"restart", [](ListEntry& e) { e.restart = 1; }, true},
      {"type", [](ListEntry& e) { e.type = 2; }, true},
      {"remotepath", [](ListEntry& e) { e.remotepath = "files\\v2\\"; }, true},
      {"filesize", [](ListEntry& e) { e.filesize = 201; }, true},
      {"version", [](ListEntry& e) { e.version = "2.0.0"; }, false},
      {"zipsize", [](ListEntry& e) { e.zipsize = 999; }, false},
      {"nothing", [](ListEntry&) {}, false},
  };
  // only-local.dll has no server entry and never enters the update list, as the size check below
  // shows.
  FileMap local{{program_.Path("bin/a.dll"), ToInfo(base)},
                {program_.Path("only-local.dll"), ToInfo({.md5 = "x", .name = "only-local.dll"})}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    ListEntry changed = base;
    c.change(changed);
    // new.dll exists only on the server, so every case lists it.
    ListEntry added{.md5 = Md5Of("n"), .name = "new.dll", .zipsize = 10, .filesize = 20};
    FileMap server{{program_.Path("bin/a.dll"), ToInfo(changed)}, {program_.Path("new.dll"), ToInfo(added)}};
    auto downloader = MakeDownloader();
    ASSERT_TRUE(downloader->generateUpdateFileList(local, server).ok());
    FileMap list = downloader->takeUpdateFileList();
    EXPECT_EQ(list.count(program_.Path("bin/a.dll")), c.downloaded ? 1u : 0u);
    EXPECT_EQ(list.count(program_.Path("new.dll")), 1u);
    EXPECT_EQ(list.size(), c.downloaded ? 2u : 1u);
    // The totals add a.dll's sizes to new.dll's only when a.dll is fetched. In the filesize case
    // that gives 10 + 100 = 110 archive bytes and 20 + 201 = 221 file bytes; the zipsize case
    // stays at 10 and 20 although its zipsize is 999.
    EXPECT_EQ(downloader->zipTotal(), 10 + (c.downloaded ? changed.zipsize : 0));
    EXPECT_EQ(downloader->fileTotal(), 20 + (c.downloaded ? changed.filesize : 0));
  }
}

// An empty list on either side fails with a cause naming that side, and both failures write the
// same log record, hence the count of two.
TEST_F(DownloadTest, EmptyListsAndNothingToDownloadAreFailures) {
  FileInfo info{L"m", L"a.dll", L"/", L"files/", 0, 0, L"1", 1, 1};
  FileMap some{{program_.Path("a.dll"), info}};
  auto downloader = MakeDownloader();
  LogCapture log;
  EXPECT_EQ(downloader->generateUpdateFileList({}, some).cause(), "本地filelists文件没有条目");
  EXPECT_EQ(downloader->generateUpdateFileList(some, {}).cause(), "服务端filelists文件没有条目");
  EXPECT_EQ(log.Count("] 解析本地和下载的filelists文件存在空！\r\n"), 2) << log.Text();

  // Equal lists succeed but leave nothing to fetch, and downloadFile then refuses to start and
  // records the empty list.
  EXPECT_TRUE(downloader->generateUpdateFileList(some, some).ok());
  EXPECT_TRUE(downloader->takeUpdateFileList().empty());
  EXPECT_FALSE(downloader->downloadFile(Utf8ToWide(BaseUrl())).ok());
  EXPECT_EQ(log.Count("] 更新文件列表为空！\r\n"), 1) << log.Text();
}

// With no lists on disk, DownLoad fails after its start record. With lists but no updatetips
// setting, it fails before parsing anything. With both in place, an empty local list fails after
// both lists are parsed.
TEST_F(DownloadTest, MissingListsSettingsOrLocalEntriesStopTheDownload) {
  auto downloader = MakeDownloader();
  {
    LogCapture log;
    EXPECT_EQ(downloader->DownLoad().cause(), "文件不存在：" + WideToUtf8(program_.Path("filelists.xml")));
    EXPECT_EQ(log.Count("] 开始下载文件...\r\n"), 1) << log.Text();
    EXPECT_EQ(log.Count("] filelists 文件存在缺失！\r\n"), 1) << log.Text();
  }
  ListEntry entry = Publish("a.dll", "content");
  WriteLists({entry}, {entry});
  {
    // The empty second argument leaves updatetips out of the settings file, as the expected cause
    // shows.
    WriteSettings(BaseUrl(), "");
    LogCapture log;
    EXPECT_EQ(downloader->DownLoad().cause(),
              "升级配置缺少设置：updatetips，文件：" + WideToUtf8(program_.Path("Config/urlconfig.xml")));
    // No parse record appears, so the settings are checked before the lists are parsed.
    EXPECT_EQ(log.Count("文件存在缺失"), 0) << log.Text();
    EXPECT_EQ(log.Count("开始解析"), 0) << log.Text();
  }
  {
    WriteSettings(BaseUrl());
    WriteLists({}, {entry});
    LogCapture log;
    EXPECT_EQ(downloader->DownLoad().cause(), "本地filelists文件没有条目");
    // Both lists are parsed, giving two parse records, and the empty local list is reported
    // without the record generateUpdateFileList writes for it in the test above.
    EXPECT_EQ(log.Count("开始解析"), 2) << log.Text();
    EXPECT_EQ(log.Count("存在空"), 0) << log.Text();
  }
  // No case got as far as asking the server for the archive.
  EXPECT_EQ(Gets("files/a.dll.zip"), 0);
}

class FullDownloadTest : public DownloadTest, public ::testing::WithParamInterface<LocalHttpServer::Scheme> {
 protected:
  FullDownloadTest() : DownloadTest(GetParam()) {}
};

// a.dll is new, ZelWeb.exe is installed with an older digest, and same.dat is installed unchanged,
// so only the first two are fetched.
TEST_P(FullDownloadTest, BringsChangedFilesIntoUpdateAndSkipsTheRest) {
  ListEntry dll = Publish("a.dll", std::string(70000, 'a') + "new library", "\\bin\\");
  ListEntry exe = Publish("ZelWeb.exe", "new executable");
  ListEntry same = Publish("same.dat", "unchanged data");
  ListEntry old_exe = exe;
  old_exe.md5 = Md5Of("old executable");
  program_.Write("ZelWeb.exe", "old executable");
  program_.Write("same.dat", "unchanged data");
  WriteLocalList("1", {old_exe, same});
  PublishList("2", {dll, exe, same});

  auto downloader = MakeDownloader();
  ProgressLog progress;
  progress.Attach(*downloader);
  // The version check must find the server list newer before DownLoad runs.
  ASSERT_TRUE(FoundNewer(downloader->checkVersionUpdate()));
  LogCapture log;
  ASSERT_TRUE(downloader->DownLoad().ok()) << log.Text();

  // Fetched files land under Update at their localpath, and each archive is removed once unpacked.
  EXPECT_EQ(program_.Read("Update/bin/a.dll"), std::string(70000, 'a') + "new library");
  EXPECT_EQ(program_.Read("Update/ZelWeb.exe"), "new executable");
  EXPECT_FALSE(std::filesystem::exists(program_.path() / "Update/same.dat"));
  EXPECT_FALSE(std::filesystem::exists(program_.path() / "Update/bin/a.dll.zip"));
  EXPECT_FALSE(std::filesystem::exists(program_.path() / "Update/ZelWeb.exe.zip"));
  EXPECT_EQ(Gets("files/same.dat.zip"), 0);

  FileMap list = downloader->takeUpdateFileList();
  EXPECT_EQ(list.size(), 2u);
  // The listed localpath comes back with forward slashes.
  EXPECT_EQ(list.at(program_.Path("bin/a.dll")).localpath, L"/bin/");
  EXPECT_EQ(list.count(program_.Path("ZelWeb.exe")), 1u);

  // Both totals and the last progress pair equal the sum of the two archive sizes, and done never
  // decreases from one call to the next.
  double zip_total = static_cast<double>(dll.zipsize + exe.zipsize);
  EXPECT_EQ(downloader->zipTotal(), zip_total);
  EXPECT_EQ(downloader->doneTotal(), zip_total);
  ASSERT_FALSE(progress.calls.empty());
  EXPECT_EQ(progress.calls.back(), std::make_pair(zip_total, zip_total));
  for (size_t i = 1; i < progress.calls.size(); ++i) EXPECT_GE(progress.calls[i].first, progress.calls[i - 1].first);

  std::string dll_url = BaseUrl() + "files/a.dll.zip";
  // The library is tried once, and each of the two fetched archives writes one success record.
  EXPECT_EQ(log.Count("] [下载] 第 1 次尝试：" + dll_url + "\r\n"), 1) << log.Text();
  EXPECT_EQ(log.Count("] 文件下载成功，EagleId：" + eagle_id_ + "\r\n"), 2) << log.Text();
  EXPECT_EQ(log.Count("ERROR"), 0) << log.Text();
  EXPECT_EQ(Connections(), 1u) << "the list and both archives, each with its size query, over one connection";
}

INSTANTIATE_TEST_SUITE_P(Schemes, FullDownloadTest,
                         ::testing::Values(LocalHttpServer::Scheme::kHttp, LocalHttpServer::Scheme::kHttps),
                         [](const auto& info) {
                           // Gives the instantiations the names Http and Https.
                           return info.param == LocalHttpServer::Scheme::kHttp ? "Http" : "Https";
                         });

// A list that changes no file is still recorded by the MD5 of what was read. adoptServerList
// refuses a server list whose content has changed since then and leaves the local list as it was;
// it accepts the list once the content is back.
TEST_F(DownloadTest, OnlyTheListThatWasReadIsAdopted) {
  // A newer list that changes no file; another program puts a list of its own in its place once it was read.
  const ListEntry same = EntryOf("same.dat", "unchanged data");
  program_.Write("same.dat", "unchanged data");
  // read is byte for byte what WriteLists puts under Update, since it builds the server list the
  // same way.
  const std::string read = FileListXml("2", {same});
  const std::string other = FileListXml("3", {same});
  WriteLists({same}, {same});
  auto downloader = MakeDownloader();
  ASSERT_TRUE(downloader->DownLoad().ok());
  ASSERT_FALSE(downloader->hasUpdates());
  // The digest is taken even though there is nothing to download.
  EXPECT_EQ(downloader->serverListMd5(), Utf8ToWide(Md5Of(read)));

  program_.Write("Update/filelists.xml", other);
  EXPECT_EQ(downloader->adoptServerList().cause(), "服务端文件列表在下载后被改动：" +
                                                       WideToUtf8(program_.Path("Update/filelists.xml")) +
                                                       " 下载时MD5：" + Md5Of(read) + " 现在MD5：" + Md5Of(other));
  // The refused adoption leaves the local list at version 1.
  EXPECT_EQ(program_.Read("filelists.xml"), FileListXml("1", {same}));

  program_.Write("Update/filelists.xml", read);
  EXPECT_TRUE(downloader->adoptServerList().ok());
  EXPECT_EQ(program_.Read("filelists.xml"), read);
}

TEST_F(DownloadTest, SecondRunSkipsVerifiedFilesAndFetchesWrongOnesAgain) {
  ListEntry a = Publish("a.dll", "library a", "\\bin\\");
  ListEntry b = Publish("b.dll", "library b", "\\bin\\");
  // The local list names only ZelWeb.exe with a placeholder digest, so both libraries are new.
  WriteLists({{.md5 = "0", .name = "ZelWeb.exe"}}, {a, b});
  // The replacement checks every verified file by the digest taken here, while the file stays as it was.
  auto expect_known = [&](Downloader& downloader) {
    // takeKnownDigests hands over each verified file's MD5 and identity, which are checked here
    // against the file as it is now.
    KnownDigests known = downloader.takeKnownDigests();
    EXPECT_EQ(known.size(), 2u);
    for (const char* file : {"Update/bin/a.dll", "Update/bin/b.dll"}) {
      auto found = known.find(program_.Path(file));
      ASSERT_NE(found, known.end()) << file;
      EXPECT_EQ(found->second.md5, GetFileMd5(program_.Path(file)).value());
      EXPECT_EQ(GetFileIdentity(program_.Path(file)), found->second.identity);
    }
  };
  auto first = MakeDownloader();
  ASSERT_TRUE(first->DownLoad().ok());
  EXPECT_EQ(Gets("files/a.dll.zip"), 1);
  EXPECT_EQ(Gets("files/b.dll.zip"), 1);
  expect_known(*first);

  // The second run finds both files already verified under Update and fetches nothing. It still
  // counts their archive sizes as done, so progress ends at the total.
  auto second = MakeDownloader();
  ProgressLog progress;
  progress.Attach(*second);
  ASSERT_TRUE(second->DownLoad().ok());
  EXPECT_EQ(Gets("files/a.dll.zip"), 1);
  EXPECT_EQ(Gets("files/b.dll.zip"), 1);
  EXPECT_EQ(second->doneTotal(), static_cast<double>(a.zipsize + b.zipsize));
  EXPECT_EQ(progress.calls.back(), std::make_pair(second->zipTotal(), second->zipTotal()));

  expect_known(*second);

  // The tampered copy no longer matches, so the third run fetches b.dll again and restores it,
  // while a.dll is left alone.
  program_.Write("Update/bin/b.dll", "tampered, and longer than the real file");
  auto third = MakeDownloader();
  ASSERT_TRUE(third->DownLoad().ok());
  EXPECT_EQ(Gets("files/a.dll.zip"), 1);
  EXPECT_EQ(Gets("files/b.dll.zip"), 2);
  EXPECT_EQ(program_.Read("Update/bin/b.dll"), "library b");
  expect_known(*third);
}

// same.dll's recorded digest is wrong, but its content is what the server lists. Its digest is
// therefore read from disk and corrected in one log record, and nothing is fetched.
TEST_F(DownloadTest, InstalledFilesAreReadOnlyWhereTheirDigestDecides) {
  ListEntry same = Publish("same.dll", "installed already");
  ListEntry resized = Publish("resized.dll", "new size");
  // Recorded digests that the files on disk do not have.
  ListEntry same_local = same;
  same_local.md5 = Md5Of("an older release");
  // resized.dll's recorded size differs from the server's, so it is fetched without a correction
  // record.
  ListEntry resized_local = resized;
  resized_local.md5 = Md5Of("an older release");
  resized_local.filesize = 3;
  // gone.dll is not on the server, so no correction record is written for it.
  ListEntry gone{.md5 = Md5Of("an older release"), .name = "gone.dll"};
  for (const char* name : {"same.dll", "resized.dll", "gone.dll"}) program_.Write(name, "installed already");
  WriteLists({same_local, resized_local, gone}, {same, resized});
  LogCapture log;
  auto downloader = MakeDownloader();
  ASSERT_TRUE(downloader->DownLoad().ok()) << log.Text();
  EXPECT_EQ(log.Count("] 修正文件MD5：" + WideToUtf8(program_.Path("same.dll")) + " 记录MD5: " + same_local.md5 +
                      " 计算MD5: " + same.md5 + "\r\n"),
            1)
      << log.Text();
  EXPECT_EQ(log.Count("修正文件MD5"), 1) << "a file that is downloaded anyway, or that the server lists no more";
  EXPECT_EQ(Gets("files/same.dll.zip"), 0);
  EXPECT_EQ(Gets("files/resized.dll.zip"), 1);
  EXPECT_EQ(downloader->takeUpdateFileList().size(), 1u);
}

// The server answers this archive with 404. It is tried three times, each attempt and failure
// recorded in order; then the download stops and no partial archive is left.
TEST_F(DownloadTest, ArchiveAnswering404IsTriedThreeTimesThenTheDownloadStops) {
  ListEntry entry{.md5 = Md5Of("x"), .name = "gone.dll", .localpath = "\\bin\\", .zipsize = 10, .filesize = 1};
  WriteLists({{.md5 = "0", .name = "ZelWeb.exe"}}, {entry});
  LogCapture log;
  EXPECT_FALSE(MakeDownloader()->DownLoad().ok());

  EXPECT_EQ(Gets("files/gone.dll.zip"), 3);
  EXPECT_FALSE(std::filesystem::exists(program_.path() / "Update/bin/gone.dll.zip"));
  std::string text = log.Text();
  std::string url = BaseUrl() + "files/gone.dll.zip";
  std::vector<std::string> expected = {
      "] [下载] 第 1 次尝试：" + url + "\r\n",
      "] [下载失败] 第 1 次，错误原因：HTTP 404\r\n",
      "] [下载] 第 2 次尝试：" + url + "\r\n",
      "] [下载失败] 第 2 次，错误原因：HTTP 404\r\n",
      "] [下载] 第 3 次尝试：" + url + "\r\n",
      "] [下载失败] 第 3 次，错误原因：HTTP 404\r\n",
      "] [下载终止] 文件：" + WideToUtf8(program_.Path("Update/bin/gone.dll")) + " 连续失败 3 次\r\n",
      "] 文件下载出现异常，下载终止...\r\n",
  };
  // Each record is searched for after the end of the previous one, so the records must appear in
  // this order.
  size_t at = 0;
  for (const auto& record : expected) {
    size_t found = text.find(record, at);
    ASSERT_NE(found, std::string::npos) << record << "\n" << text;
    at = found + record.size();
  }
}

// The listed zipsize is replaced by 1000 while the served archive keeps its real size, and the
// totals and last progress pair follow the real size.
TEST_F(DownloadTest, TotalsFollowTheRealArchiveSize) {
  ListEntry entry = Publish("big.dll", std::string(3000, 'q') + Md5Of("incompressible tail"));
  // Saved before the listed size is overwritten.
  std::int64_t real_size = entry.zipsize;
  entry.zipsize = 1000;
  ListEntry other = Publish("other.dll", "other");
  WriteLists({{.md5 = "0", .name = "ZelWeb.exe"}}, {entry, other});
  auto downloader = MakeDownloader();
  ProgressLog progress;
  progress.Attach(*downloader);
  ASSERT_TRUE(downloader->DownLoad().ok());
  double expected = static_cast<double>(real_size + other.zipsize);
  EXPECT_EQ(downloader->zipTotal(), expected);
  EXPECT_EQ(downloader->doneTotal(), expected);
  EXPECT_EQ(progress.calls.back(), std::make_pair(expected, expected));
}

// Without a length from the server, the totals end at the number of archive bytes that arrived,
// and progress never goes back.
TEST_F(DownloadTest, TotalsFollowTheBytesThatArriveWhenTheServerSendsNoLength) {
  ListEntry entry = Publish("big.dll", std::string(3000, 'q') + Md5Of("incompressible tail"));
  std::int64_t real_size = entry.zipsize;
  entry.zipsize = 1000;
  ServeWithoutLength("files/big.dll.zip");
  WriteLists({{.md5 = "0", .name = "ZelWeb.exe"}}, {entry});
  auto downloader = MakeDownloader();
  ProgressLog progress;
  progress.Attach(*downloader);
  ASSERT_TRUE(downloader->DownLoad().ok());
  auto expected = static_cast<double>(real_size);
  EXPECT_EQ(downloader->zipTotal(), expected);
  EXPECT_EQ(downloader->doneTotal(), expected);
  EXPECT_EQ(progress.calls.back(), std::make_pair(expected, expected));
  for (size_t i = 1; i < progress.calls.size(); ++i) EXPECT_GE(progress.calls[i].first, progress.calls[i - 1].first);
}

// The first archive entry becomes the listed file whatever its name. A folder entry yields an
// empty file, and a name leading outside still lands only at the listed path.
TEST_F(DownloadTest, FirstEntryIsWhatTheListedFileBecomes) {
  struct Case {
    const char* what;
    std::vector<ZipEntry> entries;
    std::string listed_md5;
    bool ok;
    std::string unpacked;
  } cases[] = {
      {"folder first, real content expected", {{"sub/", ""}, {"sub/a.dll", "real"}}, Md5Of("real"), false, ""},
      {"folder first, empty content expected", {{"sub/", ""}, {"sub/a.dll", "real"}}, kEmptyMd5, true, ""},
      {"entry named outside", {{"../../escaped.dll", "payload"}, {"b", "b"}}, Md5Of("payload"), true, "payload"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty Update folder, so an earlier result cannot satisfy a later
    // check.
    std::filesystem::remove_all(program_.path() / "Update");
    std::string archive = (scratch_.path() / "custom.zip").string();
    WriteZip(archive, c.entries);
    Serve("files/a.dll.zip", scratch_.Read("custom.zip"));
    // A filesize of 7 fits "payload" exactly and bounds the other first entries.
    ListEntry entry{.md5 = c.listed_md5, .name = "a.dll", .localpath = "\\bin\\", .zipsize = 1, .filesize = 7};
    WriteLists({{.md5 = "0", .name = "ZelWeb.exe"}}, {entry});

    LogCapture log;
    Status result = MakeDownloader()->DownLoad();
    EXPECT_EQ(result.ok(), c.ok);
    EXPECT_EQ(program_.Read("Update/bin/a.dll"), c.unpacked);
    EXPECT_EQ(std::filesystem::exists(program_.path() / "Update/bin/a.dll"), c.ok) << "only verified files stay";
    EXPECT_FALSE(std::filesystem::exists(program_.path() / "escaped.dll"));
    EXPECT_FALSE(std::filesystem::exists(program_.path().parent_path() / "escaped.dll"));
    EXPECT_FALSE(std::filesystem::exists(program_.path() / "Update/bin/a.dll.zip"));
    // A digest mismatch records the computed and expected digests, stops the download, and names
    // the unpacked file in the cause; the computed digest is that of the empty file.
    if (!c.ok) {
      EXPECT_EQ(log.Count(std::string("] MD5 不一致，计算值：") + kEmptyMd5 + " 期望值：" + c.listed_md5 + "\r\n"), 1)
          << log.Text();
      EXPECT_EQ(log.Count("] 文件下载出现异常，下载终止...\r\n"), 1) << log.Text();
      EXPECT_EQ(result.cause(), "MD5 不一致：" + WideToUtf8(program_.Path("Update/bin/a.dll")));
    }
  }
}

// A body that is no zip, and a zip with broken deflate data, each fail with their own cause prefix
// and one unpack failure record, and leave nothing behind.
TEST_F(DownloadTest, ArchivesThatCannotBeUnpackedAreRemovedAndReportedWithTheirCause) {
  std::string good = (scratch_.path() / "good.zip").string();
  WriteZip(good, {{"a.dll", std::string(20000, 'd') + "end"}});
  // damaged starts as a copy of the good archive.
  std::string damaged = scratch_.Read("good.zip");
  // The deflated data begins after the 30-byte local header, the entry's name and its extra field.
  auto field = [&](size_t at) {
    return static_cast<unsigned char>(damaged[at]) | static_cast<unsigned char>(damaged[at + 1]) << 8;
  };
  // Bytes 26 and 28 of a zip local file header hold the lengths of the name and of the extra
  // field, little-endian; for the name a.dll with no extra field, the data would start at 30 + 5 +
  // 0 = 35.
  const size_t data = 30 + field(26) + field(28);
  // Inverting eight bytes at that offset breaks the deflate stream while the zip structure stays
  // readable, which is why the cause is the damaged-data one.
  for (size_t i = data; i < data + 8; ++i) damaged[i] = static_cast<char>(~damaged[i]);
  struct Case {
    const char* what;
    std::string archive;
    std::string cause;
  } cases[] = {
      {"no zip at all", "this is not a zip archive", "不是zip压缩包：找不到目录结尾记录"},
      {"damaged data", damaged, "压缩包损坏：deflate 数据错误"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Serve("files/a.dll.zip", c.archive);
    // Both cases use the same listed sizes; only the served body differs.
    ListEntry entry{.md5 = Md5Of(std::string(20000, 'd') + "end"), .name = "a.dll", .zipsize = 25, .filesize = 20003};
    WriteLists({{.md5 = "0", .name = "ZelWeb.exe"}}, {entry});
    LogCapture log;
    Status result = MakeDownloader()->DownLoad();
    // rfind from position 0 can only match at the start, so the cause must begin with the expected
    // text.
    EXPECT_EQ(result.cause().rfind(c.cause, 0), 0u) << result.cause();
    EXPECT_EQ(log.Count("] 解压失败：" + WideToUtf8(program_.Path("Update/a.dll.zip")) + "\r\n"), 1) << log.Text();
    EXPECT_FALSE(std::filesystem::exists(program_.path() / "Update/a.dll.zip"));
    EXPECT_FALSE(std::filesystem::exists(program_.path() / "Update/a.dll"));
  }
}

// Incompressible content keeps the archive above 100000 bytes, so a listed size of 1000 is far too
// small.
TEST_F(DownloadTest, ArchiveLargerThanItsListedSizeIsStoppedAndRemoved) {
  ListEntry entry = Publish("big.dll", Incompressible(200000));
  const std::int64_t real_size = entry.zipsize;
  ASSERT_GT(real_size, 100000);
  // An archive may exceed its listed size by at most Downloader::kArchiveSlack. A listed real_size
  // - kArchiveSlack passes with the archive exactly at the limit; one byte less fails, and so does
  // 1000. For a real size of 200200 and a slack of 4096, 196104 would pass and 196103 would fail.
  struct Case {
    std::int64_t listed;
    bool ok;
  } cases[] = {{real_size - static_cast<std::int64_t>(Downloader::kArchiveSlack), true},
               {real_size - static_cast<std::int64_t>(Downloader::kArchiveSlack) - 1, false},
               {1000, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.listed);
    std::filesystem::remove_all(program_.path() / "Update");
    entry.zipsize = c.listed;
    WriteLists({{.md5 = "0", .name = "ZelWeb.exe"}}, {entry});
    // Gets counts across cases, so each case compares with the count taken before it.
    int gets_before = Gets("files/big.dll.zip");
    LogCapture log;
    EXPECT_EQ(MakeDownloader()->DownLoad().ok(), c.ok) << log.Text();
    EXPECT_EQ(Gets("files/big.dll.zip") - gets_before, 1) << "no second attempt";
    EXPECT_FALSE(std::filesystem::exists(program_.path() / "Update/big.dll.zip"));
    EXPECT_EQ(std::filesystem::exists(program_.path() / "Update/big.dll"), c.ok);
    if (!c.ok) {
      // The record spells the allowance as 4096 bytes while the cases use kArchiveSlack, so the
      // two must agree.
      EXPECT_EQ(log.Count("] [下载失败] 第 1 次，错误原因：压缩包超出列表大小：" + std::to_string(c.listed) +
                          " 字节（允许多出 4096 字节）\r\n"),
                1)
          << log.Text();
    }
  }
}

// A trickling server fails the average-rate check, and a silent one fails the stall check. Each is
// tried three times with the same recorded cause, and all three attempts together take less than
// 30 seconds.
TEST_F(DownloadTest, SlowOrSilentArchiveIsGivenUpAfterThreeAttempts) {
  auto seconds = [](int count) { return std::to_string(count) + " seconds, HTTP 200"; };
  struct Case {
    const char* what;
    std::function<void(const std::string&)> serve;
    std::string cause;
  } cases[] = {
      // At 100 bytes a second the archive would take minutes.
      {"trickling", [this](const std::string& path) { ServeTrickling(path); },
       "Operation too slow: less than 1024 bytes/sec on average over " + seconds(kAverageRateWindowSeconds)},
      {"silent", [this](const std::string& path) { ServeSilently(path); },
       "Timeout was reached: Operation too slow. Less than 1 bytes/sec transferred the last " +
           seconds(kStallWindowSeconds)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case has its own file, so its request count starts at zero.
    std::string name = std::string(c.what) + ".dll";
    ListEntry entry = Publish(name, Incompressible(20000));
    c.serve("files/" + name + ".zip");
    WriteLists({{.md5 = "0", .name = "ZelWeb.exe"}}, {entry});
    LogCapture log;
    // steady_clock times the whole run, retries included.
    auto started = std::chrono::steady_clock::now();
    Status result = MakeDownloader()->DownLoad();
    auto taken = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(result.cause(), c.cause);
    EXPECT_EQ(Gets("files/" + name + ".zip"), 3);
    for (int attempt = 1; attempt <= 3; ++attempt) {
      EXPECT_EQ(log.Count("] [下载失败] 第 " + std::to_string(attempt) + " 次，错误原因：" + c.cause + "\r\n"), 1)
          << log.Text();
    }
    EXPECT_LT(taken, std::chrono::seconds(30)) << "three windows, not the server's 20 s each";
    EXPECT_FALSE(std::filesystem::exists(program_.path() / ("Update/" + name + ".zip")));
  }
}

// A download answered with an error status counts as one failed attempt among three, and is never
// reported as an archive over its listed size.
TEST_F(DownloadTest, ErrorAnswerToTheDownloadIsAFailedAttemptNotAnOversizedArchive) {
  ListEntry entry = Publish("a.dll", "library");
  ServeErrorOnDownload("files/a.dll.zip");
  WriteLists({{.md5 = "0", .name = "ZelWeb.exe"}}, {entry});
  LogCapture log;
  Status result = MakeDownloader()->DownLoad();
  EXPECT_EQ(result.cause(), "HTTP 404");
  EXPECT_EQ(Gets("files/a.dll.zip"), 3) << "retried as any failed attempt";
  for (int attempt = 1; attempt <= 3; ++attempt) {
    EXPECT_EQ(log.Count("] [下载失败] 第 " + std::to_string(attempt) + " 次，错误原因：HTTP 404\r\n"), 1) << log.Text();
  }
  EXPECT_EQ(log.Count("压缩包超出列表大小"), 0) << log.Text();
  EXPECT_EQ(log.Count("] [下载终止] 文件：" + WideToUtf8(program_.Path("Update/a.dll")) + " 连续失败 3 次\r\n"), 1)
      << log.Text();
  EXPECT_FALSE(std::filesystem::exists(program_.path() / "Update/a.dll.zip"));
}

// Names with spaces, #, %, ? and Chinese letters reach the server percent-encoded, each such UTF-8
// byte written as %XX, while letters, digits and -_.~ stay as they are.
TEST_F(DownloadTest, NamesWithSpacesSignsAndChineseLettersReachTheServer) {
  const std::vector<std::string> names = {"read me.txt", "a#b.txt",       "100%.txt",
                                          "what?.txt",   "说明 文档.txt", "plain-name_1.~txt"};
  std::vector<ListEntry> entries;
  for (const auto& name : names) entries.push_back(Publish(name, "content of " + name, "\\docs\\"));
  WriteLists({{.md5 = "0", .name = "ZelWeb.exe"}}, entries);
  LogCapture log;
  ASSERT_TRUE(MakeDownloader()->DownLoad().ok()) << log.Text();
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(program_.Read("Update/docs/" + name), "content of " + name);
    EXPECT_EQ(Gets("files/" + name + ".zip"), 1);
  }
  // The logged URLs show the encoding, and each file arriving with its content shows that the
  // server decoded the name back.
  EXPECT_EQ(log.Count("] [下载] 第 1 次尝试：" + BaseUrl() + "files/read%20me.txt.zip\r\n"), 1) << log.Text();
  EXPECT_EQ(log.Count("] [下载] 第 1 次尝试：" + BaseUrl() + "files/a%23b.txt.zip\r\n"), 1) << log.Text();
  EXPECT_EQ(log.Count("] [下载] 第 1 次尝试：" + BaseUrl() + "files/100%25.txt.zip\r\n"), 1) << log.Text();
  EXPECT_EQ(log.Count("] [下载] 第 1 次尝试：" + BaseUrl() + "files/what%3F.txt.zip\r\n"), 1) << log.Text();
  EXPECT_EQ(
      log.Count("] [下载] 第 1 次尝试：" + BaseUrl() + "files/%E8%AF%B4%E6%98%8E%20%E6%96%87%E6%A1%A3.txt.zip\r\n"), 1)
      << log.Text();
  EXPECT_EQ(log.Count("] [下载] 第 1 次尝试：" + BaseUrl() + "files/plain-name_1.~txt.zip\r\n"), 1) << log.Text();
}

// With a listed filesize of 1000, the 100000-byte file stops unpacking with kTooLarge and both
// file and archive are removed; the downloader writes only its general unpack failure record.
TEST_F(DownloadTest, UnpackingStopsOnceTheFileOutgrowsItsListedSize) {
  const std::string content(100000, 'f');
  ListEntry entry = Publish("a.dll", content);
  entry.filesize = 1000;
  WriteLists({{.md5 = "0", .name = "ZelWeb.exe"}}, {entry});
  LogCapture log;
  Status result = MakeDownloader()->DownLoad();
  EXPECT_EQ(result.code(), StatusCode::kTooLarge);
  EXPECT_EQ(result.cause(), "条目大小 100000 超出上限 1000");
  EXPECT_EQ(log.Count("解压文件超出列表大小"), 0) << "the cause is the window's to record: " << log.Text();
  EXPECT_EQ(log.Count("] 解压失败：" + WideToUtf8(program_.Path("Update/a.dll.zip")) + "\r\n"), 1) << log.Text();
  // The cause is the window's to record.
  EXPECT_EQ(log.Count(result.cause()), 0u) << log.Text();
  EXPECT_FALSE(std::filesystem::exists(program_.path() / "Update/a.dll"));
  EXPECT_FALSE(std::filesystem::exists(program_.path() / "Update/a.dll.zip"));

  // The same content listed at its exact size passes, so the bound is inclusive.
  entry.filesize = static_cast<std::int64_t>(content.size());
  WriteLists({{.md5 = "0", .name = "ZelWeb.exe"}}, {entry});
  EXPECT_TRUE(MakeDownloader()->DownLoad().ok()) << "exactly the listed size";
}

TEST_F(DownloadTest, FileOfTwoAndAHalfGigabytesIsDownloadedWhole) {
  // 2684354560 is 2.5 × 2^30, above the 2147483647 that a signed 32-bit value can hold.
  constexpr std::uint64_t kSize = 2684354560;
  // md5sum of 2684354560 zero bytes.
  constexpr char kZerosMd5[] = "68bb4c82dda8a649124a651e432ff594";
  const std::string archive = (scratch_.path() / "big.dat.zip").string();
  WriteSparseZerosZip(archive, "big.dat", kSize);
  ServeFile("files/big.dat.zip", archive);
  const auto zipsize = static_cast<std::int64_t>(std::filesystem::file_size(archive));
  // The archive is larger than the file, so zipsize also passes the 32-bit range.
  ASSERT_GT(zipsize, static_cast<std::int64_t>(kSize));
  WriteLists({{.md5 = "0", .name = "ZelWeb.exe"}},
             {{.md5 = kZerosMd5, .name = "big.dat", .zipsize = zipsize, .filesize = static_cast<std::int64_t>(kSize)}});
  auto downloader = MakeDownloader();
  ProgressLog progress;
  progress.Attach(*downloader);
  LogCapture log;

  ASSERT_TRUE(downloader->DownLoad().ok()) << log.Text();
  EXPECT_EQ(std::filesystem::file_size(program_.path() / "Update/big.dat"), kSize);
  EXPECT_FALSE(std::filesystem::exists(program_.path() / "Update/big.dat.zip"));
  EXPECT_EQ(downloader->takeKnownDigests().at(program_.Path("Update/big.dat")).md5, Utf8ToWide(kZerosMd5));
  FileMap list = downloader->takeUpdateFileList();
  ASSERT_EQ(list.count(program_.Path("big.dat")), 1u);
  // Both sizes reach the update list and the double totals at their full values.
  EXPECT_EQ(list.at(program_.Path("big.dat")).filesize, kSize);
  EXPECT_EQ(list.at(program_.Path("big.dat")).zipsize, static_cast<std::uint64_t>(zipsize));
  EXPECT_EQ(downloader->fileTotal(), static_cast<double>(kSize));
  EXPECT_EQ(downloader->zipTotal(), static_cast<double>(zipsize));
  ASSERT_FALSE(progress.calls.empty());
  EXPECT_EQ(progress.calls.back(), std::make_pair(static_cast<double>(zipsize), static_cast<double>(zipsize)));
  for (size_t i = 1; i < progress.calls.size(); ++i) EXPECT_GE(progress.calls[i].first, progress.calls[i - 1].first);
  EXPECT_EQ(log.Count("ERROR"), 0) << log.Text();
}

// Upper-case digests in the server list match the lower-case ones computed or recorded locally.
// This holds over two runs, the second reusing the file verified in the first.
TEST_F(DownloadTest, DigestsInTheServersListMatchWhateverTheCaseOfTheirLetters) {
  auto upper = [](std::string md5) {
    std::transform(md5.begin(), md5.end(), md5.begin(), [](unsigned char c) { return std::toupper(c); });
    return md5;
  };
  ListEntry changed = Publish("changed.dll", "new library");
  changed.md5 = upper(changed.md5);
  ListEntry installed = Publish("installed.dll", "installed already");
  program_.Write("installed.dll", "installed already");
  ListEntry installed_upper = installed;
  installed_upper.md5 = upper(installed.md5);
  WriteLists({installed}, {changed, installed_upper});
  // The second run must take changed.dll as already verified, which needs the same case-blind
  // match.
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    auto downloader = MakeDownloader();
    LogCapture log;
    ASSERT_TRUE(downloader->DownLoad().ok()) << log.Text();
    EXPECT_EQ(log.Count("MD5 不一致"), 0) << log.Text();
    EXPECT_EQ(program_.Read("Update/changed.dll"), "new library");
    FileMap list = downloader->takeUpdateFileList();
    EXPECT_EQ(list.size(), 1u) << "the installed file is the listed one";
    EXPECT_EQ(list.count(program_.Path("changed.dll")), 1u);
    EXPECT_EQ(Gets("files/changed.dll.zip"), 1) << "the verified file is kept for the next run";
    EXPECT_EQ(Gets("files/installed.dll.zip"), 0);
  }
}

// An entry whose size is not a plain decimal that fits 64 bits, or whose MD5 is not 32 hex digits,
// refuses the whole list before a single request, and the cause names that entry.
TEST_F(DownloadTest, ServerEntriesWhoseSizeOrDigestIsNoNumberAreRefusedByName) {
  ListEntry good = Publish("good.dll", "good");
  const std::string md5 = good.md5;
  // 18446744073709551616 is 2^64, one past the largest 64-bit unsigned value. The MD5 cases drop
  // the first digit to leave 31, or add a g to make 32 characters with a non-hex letter.
  struct Case {
    std::string attribute;  // as the list writes it
    std::string cause;
  } cases[] = {
      {"filesize=\"2.5G\"", "filesize不是数字：2.5G"},
      {"filesize=\"-1\"", "filesize不是数字：-1"},
      {"zipsize=\"0x10\"", "zipsize不是数字：0x10"},
      {"zipsize=\"18446744073709551616\"", "zipsize不是数字：18446744073709551616"},
      {"MD5=\"" + md5.substr(1) + "\"", "MD5不是32位十六进制数：" + md5.substr(1)},
      {"MD5=\"" + md5.substr(1) + "g\"", "MD5不是32位十六进制数：" + md5.substr(1) + "g"},
      {"MD5=\"\"", "MD5不是32位十六进制数："},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attribute);
    ListEntry odd = Publish("odd.dll", "odd", "\\bin\\");
    std::string list = FileListXml("2", {good, odd});
    // The attribute of odd.dll, the second entry, replaced.
    const std::string name = c.attribute.substr(0, c.attribute.find('=') + 2);
    const size_t at = list.find(name, list.rfind("<file ", list.find("name=\"odd.dll\"")));
    ASSERT_NE(at, std::string::npos);
    // Replaces the old attribute, through its closing quote, with the case's text.
    list.replace(at, list.find('"', at + name.size()) + 1 - at, c.attribute);
    WriteLocalList("1", {{.md5 = "0", .name = "ZelWeb.exe"}});
    program_.Write("Update/filelists.xml", list);
    auto downloader = MakeDownloader();
    LogCapture log;

    Status result = downloader->DownLoad();
    EXPECT_EQ(result.cause(), "文件列表条目有误，拒绝升级：localpath=/bin/ name=odd.dll: " + c.cause);
    EXPECT_EQ(result.code(), StatusCode::kCorrupt);
    EXPECT_TRUE(downloader->takeUpdateFileList().empty());
    EXPECT_EQ(Gets("files/good.dll.zip"), 0);
    EXPECT_EQ(Gets("files/odd.dll.zip"), 0);
  }
}

// The unpacked file takes the 0755 mode stored with its archive entry.
TEST_F(DownloadTest, NewFilesTakeThePermissionBitsOfTheirArchive) {
  std::string archive = (scratch_.path() / "tool.zip").string();
  WriteZip(archive, {{"tool", "#!/bin/sh\necho new\n", 0755}});
  Serve("files/tool.zip", scratch_.Read("tool.zip"));
  ListEntry entry{.md5 = Md5Of("#!/bin/sh\necho new\n"), .name = "tool", .zipsize = 1, .filesize = 20};
  WriteLists({{.md5 = "0", .name = "ZelWeb.exe"}}, {entry});
  ASSERT_TRUE(MakeDownloader()->DownLoad().ok());
  auto permissions = std::filesystem::status(program_.path() / "Update/tool").permissions();
  EXPECT_EQ(permissions & std::filesystem::perms::all, std::filesystem::perms(0755));
}

// Parent parts in either field, a localpath without a leading separator, and an empty name are
// each refused with kRefused before any request, leaving the caller to record it.
TEST_F(DownloadTest, EntriesLeadingOutsideTheProgramFolderAreRefused) {
  struct Case {
    std::string localpath;
    std::string name;
  } cases[] = {
      {"\\..\\..\\", "escaped.dll"}, {"\\bin\\..\\..\\", "escaped.dll"}, {"\\bin\\", "..\\..\\escaped.dll"},
      {"\\", "../escaped.dll"},      {"bin\\", "escaped.dll"},           {"\\bin\\", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.localpath + "|" + c.name);
    ListEntry good = Publish("good.dll", "good");
    // The archive is published under a name the server can hold, and the entry's name is then set
    // to the case's.
    ListEntry evil = Publish(c.name.empty() ? "unnamed" : "escaped.dll", "evil");
    evil.name = c.name;
    evil.localpath = c.localpath;
    WriteLists({{.md5 = "0", .name = "ZelWeb.exe"}}, {good, evil});
    auto downloader = MakeDownloader();
    LogCapture log;
    Status result = downloader->DownLoad();
    // The paths as read, each "\" as "/".
    std::string shown = c.localpath;
    std::replace(shown.begin(), shown.end(), '\\', '/');
    EXPECT_EQ(result.cause(), "文件路径超出程序目录，拒绝下载：localpath=" + shown + " name=" + c.name);
    EXPECT_EQ(result.code(), StatusCode::kRefused);
    EXPECT_EQ(log.Count("ERROR"), 0) << "the caller records it: " << log.Text();
    EXPECT_TRUE(downloader->takeUpdateFileList().empty());
    EXPECT_EQ(Gets("files/good.dll.zip"), 0);
    EXPECT_EQ(Gets("files/escaped.dll.zip"), 0);
    EXPECT_FALSE(std::filesystem::exists(program_.path().parent_path() / "escaped.dll"));
    EXPECT_FALSE(std::filesystem::exists(program_.path() / "escaped.dll"));
  }
}

// Two entries for one file, a name that is a folder in the install, or a name holding a line feed
// each refuse the whole list before any request. Update and the installed files are left
// untouched.
TEST_F(DownloadTest, ServerListThatCannotBeInstalledWholeIsRefusedBeforeAnyDownload) {
  program_.Write("bin/a.dll", "installed a");
  program_.Write("data/layout.txt", "installed layout");
  const std::string bin = WideToUtf8(program_.Path("bin/a.dll"));
  const std::string data = WideToUtf8(program_.Path("data"));
  // Text shaped like a log record, placed after the line feed that &#10; puts into the name; the
  // check below finds no log line starting with it.
  const std::string forged = "2026-01-01 00:00:00.000 ERROR [1] [Downloader::DownLoad@1] INJECTED";
  struct Case {
    const char* what;
    std::vector<ListEntry> refused;  // published after a good entry
    std::string record;
  } cases[] = {
      {"SameFileTwice",
       {Publish("a.dll", "new a", "\\bin\\"), Publish("a.dll", "new a", "\\bin\\\\")},
       "localpath=/bin// name=a.dll: 与条目 localpath=/bin/ name=a.dll 是同一个文件：" + bin},
      {"SameFileThroughADotPart",
       {Publish("a.dll", "new a", "\\bin\\"), Publish("a.dll", "new a", "\\bin\\.\\")},
       "localpath=/bin/./ name=a.dll: 与条目 localpath=/bin/ name=a.dll 是同一个文件：" + bin},
      {"Folder", {Publish("data", "a file for a folder")}, "localpath=/ name=data: 目标是安装目录中的文件夹：" + data},
      {"NameWithALineFeed",
       {Publish("a.dll&#10;" + forged, "x")},
       "localpath=/ name=a.dll\n" + forged + ": 路径含有升级记录无法保存的字符（|、CR 或 LF）"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<ListEntry> server{Publish("good.dll", "good")};
    server.insert(server.end(), c.refused.begin(), c.refused.end());
    WriteLists({{.md5 = "0", .name = "ZelWeb.exe"}}, server);
    auto downloader = MakeDownloader();
    LogCapture log;

    Status result = downloader->DownLoad();
    EXPECT_EQ(result.cause(), "文件列表条目不可安装，拒绝升级：" + c.record);
    EXPECT_EQ(log.Count("\n2026-01-01"), 0) << "no forged record";
    EXPECT_TRUE(downloader->takeUpdateFileList().empty());
    EXPECT_EQ(Gets("files/good.dll.zip"), 0);
    EXPECT_EQ(Gets("files/a.dll.zip"), 0);
    EXPECT_EQ(Gets("files/data.zip"), 0);
    std::vector<std::string> in_update;
    // Walking Update finds only the server list, so no archive or file was written.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(program_.path() / "Update")) {
      in_update.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(in_update, std::vector<std::string>{"filelists.xml"});
    EXPECT_EQ(program_.Read("bin/a.dll"), "installed a");
    EXPECT_EQ(program_.Read("data/layout.txt"), "installed layout");
  }
}

// The installed entry at /bin/./ is the same file as the server's /bin/, so only new.dll is
// listed.
TEST_F(DownloadTest, InstalledEntriesMatchServerEntriesWrittenWithOtherSeparators) {
  program_.Write("bin/a.dll", "installed a");
  ListEntry installed{.md5 = Md5Of("installed a"), .name = "a.dll", .localpath = "\\bin\\.\\", .filesize = 11};
  ListEntry served = installed;
  served.localpath = "\\bin\\";
  WriteLists({installed}, {served, Publish("new.dll", "new")});
  auto downloader = MakeDownloader();

  ASSERT_TRUE(downloader->DownLoad().ok());
  FileMap list = downloader->takeUpdateFileList();
  EXPECT_EQ(list.size(), 1u);
  EXPECT_EQ(list.count(program_.Path("new.dll")), 1u);
}

// On a 1 MiB file system the 4 MiB file cannot be unpacked. The run fails with the write error and
// leaves only verified files, and the failed file's space is given back.
TEST_F(DownloadTest, FullDiskDuringUnpackingLeavesOnlyVerifiedFilesAndItsSpaceFree) {
  // The program folder on a file system of 1 MiB, made for the test.
  const std::filesystem::path disk = program_.path() / "disk";
  SmallFileSystem small(disk, scratch_.path(), 1 << 20);
  if (!small.mounted()) GTEST_SKIP() << "no small file system for a full disk: " << small.why_not();
  auto write = [&](const std::string& relative, const std::string& bytes) {
    std::filesystem::create_directories((disk / relative).parent_path());
    std::ofstream(disk / relative, std::ios::binary) << bytes;
  };
  // The program folder moves onto the small disk, so the settings and lists are written there.
  OverrideProgramFolder(Utf8ToWide(disk.string()));
  write("Config/urlconfig.xml",
        "<root><common><update>" + BaseUrl() + "</update><updatetips>发现新版本</updatetips></common></root>");
  // A fresh settings value replaces the singleton after the move.
  UpdateSettings::Instance() = UpdateSettings();
  // Which one comes first is not fixed: the small file fits whenever it is unpacked, the large one never.
  ListEntry fits = Publish("fits.dll", Incompressible(20000));
  ListEntry too_large = Publish("large.dll", std::string(4 << 20, 'z'));
  write("filelists.xml", FileListXml("1", {{.md5 = "0", .name = "ZelWeb.exe"}}));
  write("Update/filelists.xml", FileListXml("2", {fits, too_large}));
  // Free space is measured before the run, so the check below can show that everything beyond
  // fits.dll's pages came back.
  const std::uint64_t free_before = small.Available();

  LogCapture log;
  Status result = MakeDownloader()->DownLoad();
  EXPECT_EQ(result.cause(), "write " + (disk / "Update/large.dll").string() + ": No space left on device");
  EXPECT_EQ(log.Count("] 解压失败：" + (disk / "Update/large.dll.zip").string() + "\r\n"), 1) << log.Text();
  std::set<std::string> left;
  std::uint64_t kept_bytes = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(disk / "Update")) {
    if (!entry.is_regular_file()) continue;
    left.insert(entry.path().filename().string());
    // The file system hands out whole 4 KiB pages.
    if (entry.path().filename() == "fits.dll") kept_bytes += (entry.file_size() + 4095) / 4096 * 4096;
  }
  std::set<std::string> expected{"filelists.xml"};
  // fits.dll may or may not have been unpacked; when it is present, it must match its digest.
  if (left.count("fits.dll")) {
    expected.insert("fits.dll");
    EXPECT_EQ(GetFileMd5(Utf8ToWide((disk / "Update/fits.dll").string())).value(), Utf8ToWide(fits.md5));
  }
  EXPECT_EQ(left, expected);
  // Free space after the run plus fits.dll's pages must equal the space before, so the failed file
  // and its archive hold nothing.
  EXPECT_EQ(small.Available() + kept_bytes, free_before);
  // Puts the program folder back for the tests that follow.
  OverrideProgramFolder(program_.Path());
}

// A FileSystem that passes every call on to RealFileSystem, except folder creation for one exact
// path, which fails with EACCES.
class FailingFolders final : public FileSystem {
 public:
  explicit FailingFolders(std::wstring refused) : refused_(std::move(refused)) {}
  bool Exists(const std::wstring& path) override { return RealFileSystem().Exists(path); }
  bool IsFolder(const std::wstring& path) override { return RealFileSystem().IsFolder(path); }
  bool CreateFolders(const std::wstring& path) override {
    if (path == refused_) {
      // errno carries the reason, which the download's record shows as Permission denied.
      errno = EACCES;
      return false;
    }
    return RealFileSystem().CreateFolders(path);
  }
  bool CreateFoldersBelow(const std::wstring& base, const std::wstring& path,
                          std::vector<std::wstring>* created) override {
    if (path == refused_) {
      errno = EACCES;
      return false;
    }
    return RealFileSystem().CreateFoldersBelow(base, path, created);
  }
  bool CopyFile(const std::wstring& from, const std::wstring& to) override {
    return RealFileSystem().CopyFile(from, to);
  }
  bool MoveFile(const std::wstring& from, const std::wstring& to) override {
    return RealFileSystem().MoveFile(from, to);
  }
  bool DeleteFile(const std::wstring& path) override { return RealFileSystem().DeleteFile(path); }
  bool DeleteFolder(const std::wstring& path) override { return RealFileSystem().DeleteFolder(path); }
  bool ListFolder(const std::wstring& path, std::vector<std::wstring>& names) override {
    return RealFileSystem().ListFolder(path, names);
  }

 private:
  std::wstring refused_;
};

// The Update/locked/ folder cannot be created, so the download stops before the archive is
// requested.
TEST_F(DownloadTest, TargetFolderThatCannotBeCreatedStopsTheDownload) {
  ListEntry entry = Publish("a.dll", "a", "\\locked\\");
  WriteLists({{.md5 = "0", .name = "ZelWeb.exe"}}, {entry});
  // The path matches only with the trailing separator, which is the form the downloader asks for.
  std::wstring folder = program_.Path("Update/locked/");
  FailingFolders files(folder);
  SetFileSystemForTesting(&files);
  LogCapture log;
  bool ok = MakeDownloader()->DownLoad().ok();
  // The real file system is restored right after the run, before any of the checks.
  SetFileSystemForTesting(nullptr);
  EXPECT_FALSE(ok);
  EXPECT_EQ(log.Count("] 创建路径：" + WideToUtf8(folder) + "失败，错误原因：Permission denied\r\n"), 1) << log.Text();
  EXPECT_EQ(Gets("files/a.dll.zip"), 0);
}

}  // namespace
}  // namespace zel
