#include <gtest/gtest.h>

#include <cerrno>

#include "platform/fs/file_system.h"
#include "platform/text/wide_text.h"
#include "tests/updater/download/update_fixture.h"

namespace zel {
namespace {

constexpr char kEmptyMd5[] = "d41d8cd98f00b204e9800998ecf8427e";

struct ProgressLog {
  std::vector<std::pair<double, double>> calls;
  void Attach(Downloader& downloader) {
    downloader.setProgressCallback([this](double done, double total) { calls.emplace_back(done, total); });
  }
};

FileInfo ToInfo(const ListEntry& entry) {
  auto slashes = [](std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return Utf8ToWide(path);
  };
  return FileInfo{Utf8ToWide(entry.md5),
                  Utf8ToWide(entry.name),
                  slashes(entry.localpath),
                  slashes(entry.remotepath),
                  entry.restart,
                  entry.type,
                  Utf8ToWide(entry.version),
                  static_cast<std::int32_t>(entry.zipsize),
                  static_cast<std::int32_t>(entry.filesize)};
}

class DownloadTest : public UpdateFixture {
 protected:
  explicit DownloadTest(LocalHttpServer::Scheme scheme = LocalHttpServer::Scheme::kHttp) : UpdateFixture(scheme) {}

  // Local and server lists on disk, as the version check leaves them.
  void WriteLists(const std::vector<ListEntry>& local, const std::vector<ListEntry>& server) {
    WriteLocalList("1", local);
    program_.Write("Update/filelists.xml", FileListXml("2", server));
  }
};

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
  FileMap local{{program_.Path("bin/a.dll"), ToInfo(base)},
                {program_.Path("only-local.dll"), ToInfo({.md5 = "x", .name = "only-local.dll"})}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    ListEntry changed = base;
    c.change(changed);
    ListEntry added{.md5 = Md5Of("n"), .name = "new.dll", .zipsize = 10, .filesize = 20};
    FileMap server{{program_.Path("bin/a.dll"), ToInfo(changed)}, {program_.Path("new.dll"), ToInfo(added)}};
    auto downloader = MakeDownloader();
    ASSERT_TRUE(downloader->generateUpdateFileList(local, server));
    FileMap list = downloader->getUpdateFileList();
    EXPECT_EQ(list.count(program_.Path("bin/a.dll")), c.downloaded ? 1u : 0u);
    EXPECT_EQ(list.count(program_.Path("new.dll")), 1u);
    EXPECT_EQ(list.size(), c.downloaded ? 2u : 1u);
    EXPECT_EQ(downloader->zipTotal(), 10 + (c.downloaded ? changed.zipsize : 0));
    EXPECT_EQ(downloader->fileTotal(), 20 + (c.downloaded ? changed.filesize : 0));
  }
}

TEST_F(DownloadTest, EmptyListsAndNothingToDownloadAreFailures) {
  FileInfo info{L"m", L"a.dll", L"/", L"files/", 0, 0, L"1", 1, 1};
  FileMap some{{program_.Path("a.dll"), info}};
  auto downloader = MakeDownloader();
  LogCapture log;
  EXPECT_FALSE(downloader->generateUpdateFileList({}, some));
  EXPECT_FALSE(downloader->generateUpdateFileList(some, {}));
  EXPECT_EQ(log.Count("] 解析本地和下载的filelists文件存在空！\r\n"), 2) << log.Text();

  EXPECT_TRUE(downloader->generateUpdateFileList(some, some));
  EXPECT_TRUE(downloader->getUpdateFileList().empty());
  EXPECT_FALSE(downloader->downloadFile(Utf8ToWide(BaseUrl())));
  EXPECT_EQ(log.Count("] 更新文件列表为空！\r\n"), 1) << log.Text();
}

TEST_F(DownloadTest, MissingListsSettingsOrLocalEntriesStopTheDownload) {
  auto downloader = MakeDownloader();
  {
    LogCapture log;
    EXPECT_FALSE(downloader->DownLoad());
    EXPECT_EQ(log.Count("] 开始下载文件...\r\n"), 1) << log.Text();
    EXPECT_EQ(log.Count("] filelists 文件存在缺失！\r\n"), 1) << log.Text();
  }
  ListEntry entry = Publish("a.dll", "content");
  WriteLists({entry}, {entry});
  {
    WriteSettings(BaseUrl(), "");
    LogCapture log;
    EXPECT_FALSE(downloader->DownLoad());
    EXPECT_EQ(log.Count("文件存在缺失"), 0) << log.Text();
    EXPECT_EQ(log.Count("开始解析"), 0) << log.Text();
    EXPECT_EQ(log.Count("] 升级配置缺少设置：updatetips，文件：" + WideToUtf8(program_.Path("Config/urlconfig.xml")) +
                        "\r\n"),
              1)
        << log.Text();
  }
  {
    WriteSettings(BaseUrl());
    WriteLists({}, {entry});
    LogCapture log;
    EXPECT_FALSE(downloader->DownLoad());
    EXPECT_EQ(log.Count("开始解析"), 2) << log.Text();
    EXPECT_EQ(log.Count("存在空"), 0) << log.Text();
  }
  EXPECT_EQ(Gets("files/a.dll.zip"), 0);
}

class FullDownloadTest : public DownloadTest, public ::testing::WithParamInterface<LocalHttpServer::Scheme> {
 protected:
  FullDownloadTest() : DownloadTest(GetParam()) {}
};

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
  ASSERT_TRUE(downloader->checkVersionUpdate());
  LogCapture log;
  ASSERT_TRUE(downloader->DownLoad()) << log.Text();

  EXPECT_EQ(program_.Read("Update/bin/a.dll"), std::string(70000, 'a') + "new library");
  EXPECT_EQ(program_.Read("Update/ZelWeb.exe"), "new executable");
  EXPECT_FALSE(std::filesystem::exists(program_.path() / "Update/same.dat"));
  EXPECT_FALSE(std::filesystem::exists(program_.path() / "Update/bin/a.dll.zip"));
  EXPECT_FALSE(std::filesystem::exists(program_.path() / "Update/ZelWeb.exe.zip"));
  EXPECT_EQ(Gets("files/same.dat.zip"), 0);

  FileMap list = downloader->getUpdateFileList();
  EXPECT_EQ(list.size(), 2u);
  EXPECT_EQ(list.at(program_.Path("bin/a.dll")).localpath, L"/bin/");
  EXPECT_EQ(list.count(program_.Path("ZelWeb.exe")), 1u);

  double zip_total = static_cast<double>(dll.zipsize + exe.zipsize);
  EXPECT_EQ(downloader->zipTotal(), zip_total);
  EXPECT_EQ(downloader->doneTotal(), zip_total);
  ASSERT_FALSE(progress.calls.empty());
  EXPECT_EQ(progress.calls.back(), std::make_pair(zip_total, zip_total));
  for (size_t i = 1; i < progress.calls.size(); ++i) EXPECT_GE(progress.calls[i].first, progress.calls[i - 1].first);

  std::string dll_url = BaseUrl() + "files/a.dll.zip";
  EXPECT_EQ(log.Count("] [下载] 第 1 次尝试：" + dll_url + "\r\n"), 1) << log.Text();
  EXPECT_EQ(log.Count("] 文件下载成功，EagleId：" + eagle_id_ + "\r\n"), 2) << log.Text();
  EXPECT_EQ(log.Count("ERROR"), 0) << log.Text();
}

INSTANTIATE_TEST_SUITE_P(Schemes, FullDownloadTest,
                         ::testing::Values(LocalHttpServer::Scheme::kHttp, LocalHttpServer::Scheme::kHttps),
                         [](const auto& info) {
                           return info.param == LocalHttpServer::Scheme::kHttp ? "Http" : "Https";
                         });

TEST_F(DownloadTest, SecondRunSkipsVerifiedFilesAndFetchesWrongOnesAgain) {
  ListEntry a = Publish("a.dll", "library a", "\\bin\\");
  ListEntry b = Publish("b.dll", "library b", "\\bin\\");
  WriteLists({{.md5 = "0", .name = "ZelWeb.exe"}}, {a, b});
  ASSERT_TRUE(MakeDownloader()->DownLoad());
  EXPECT_EQ(Gets("files/a.dll.zip"), 1);
  EXPECT_EQ(Gets("files/b.dll.zip"), 1);

  auto second = MakeDownloader();
  ProgressLog progress;
  progress.Attach(*second);
  ASSERT_TRUE(second->DownLoad());
  EXPECT_EQ(Gets("files/a.dll.zip"), 1);
  EXPECT_EQ(Gets("files/b.dll.zip"), 1);
  EXPECT_EQ(second->doneTotal(), static_cast<double>(a.zipsize + b.zipsize));
  EXPECT_EQ(progress.calls.back(), std::make_pair(second->zipTotal(), second->zipTotal()));

  program_.Write("Update/bin/b.dll", "tampered, and longer than the real file");
  ASSERT_TRUE(MakeDownloader()->DownLoad());
  EXPECT_EQ(Gets("files/a.dll.zip"), 1);
  EXPECT_EQ(Gets("files/b.dll.zip"), 2);
  EXPECT_EQ(program_.Read("Update/bin/b.dll"), "library b");
}

TEST_F(DownloadTest, ArchiveAnswering404IsTriedThreeTimesThenTheDownloadStops) {
  ListEntry entry{.md5 = Md5Of("x"), .name = "gone.dll", .localpath = "\\bin\\", .zipsize = 10, .filesize = 1};
  WriteLists({{.md5 = "0", .name = "ZelWeb.exe"}}, {entry});
  LogCapture log;
  EXPECT_FALSE(MakeDownloader()->DownLoad());

  EXPECT_EQ(Gets("files/gone.dll.zip"), 3);
  EXPECT_FALSE(std::filesystem::exists(program_.path() / "Update/bin/gone.dll.zip"));
  std::string text = log.Text();
  std::string url = BaseUrl() + "files/gone.dll.zip";
  std::vector<std::string> expected = {
      "] [下载] 第 1 次尝试：" + url + "\r\n",
      "] [下载失败] 第 1 次，错误原因：\r\n",
      "] [下载失败] HTTP状态码：404\r\n",
      "] [下载] 第 2 次尝试：" + url + "\r\n",
      "] [下载失败] 第 2 次，错误原因：\r\n",
      "] [下载失败] HTTP状态码：404\r\n",
      "] [下载] 第 3 次尝试：" + url + "\r\n",
      "] [下载失败] 第 3 次，错误原因：\r\n",
      "] [下载失败] HTTP状态码：404\r\n",
      "] [下载终止] 文件：" + WideToUtf8(program_.Path("Update/bin/gone.dll")) + " 连续失败 3 次\r\n",
      "] 文件下载出现异常，下载终止...\r\n",
  };
  size_t at = 0;
  for (const auto& record : expected) {
    size_t found = text.find(record, at);
    ASSERT_NE(found, std::string::npos) << record << "\n" << text;
    at = found + record.size();
  }
}

TEST_F(DownloadTest, TotalsFollowTheRealArchiveSize) {
  ListEntry entry = Publish("big.dll", std::string(3000, 'q') + Md5Of("incompressible tail"));
  std::int64_t real_size = entry.zipsize;
  entry.zipsize = 1000;
  ListEntry other = Publish("other.dll", "other");
  WriteLists({{.md5 = "0", .name = "ZelWeb.exe"}}, {entry, other});
  auto downloader = MakeDownloader();
  ProgressLog progress;
  progress.Attach(*downloader);
  ASSERT_TRUE(downloader->DownLoad());
  double expected = static_cast<double>(real_size + other.zipsize);
  EXPECT_EQ(downloader->zipTotal(), expected);
  EXPECT_EQ(downloader->doneTotal(), expected);
  EXPECT_EQ(progress.calls.back(), std::make_pair(expected, expected));
}

TEST_F(DownloadTest, TotalsFollowTheBytesThatArriveWhenTheServerSendsNoLength) {
  ListEntry entry = Publish("big.dll", std::string(3000, 'q') + Md5Of("incompressible tail"));
  std::int64_t real_size = entry.zipsize;
  entry.zipsize = 1000;
  ServeWithoutLength("files/big.dll.zip");
  WriteLists({{.md5 = "0", .name = "ZelWeb.exe"}}, {entry});
  auto downloader = MakeDownloader();
  ProgressLog progress;
  progress.Attach(*downloader);
  ASSERT_TRUE(downloader->DownLoad());
  auto expected = static_cast<double>(real_size);
  EXPECT_EQ(downloader->zipTotal(), expected);
  EXPECT_EQ(downloader->doneTotal(), expected);
  EXPECT_EQ(progress.calls.back(), std::make_pair(expected, expected));
  for (size_t i = 1; i < progress.calls.size(); ++i) EXPECT_GE(progress.calls[i].first, progress.calls[i - 1].first);
}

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
    std::filesystem::remove_all(program_.path() / "Update");
    std::string archive = (scratch_.path() / "custom.zip").string();
    WriteZip(archive, c.entries);
    Serve("files/a.dll.zip", scratch_.Read("custom.zip"));
    ListEntry entry{.md5 = c.listed_md5, .name = "a.dll", .localpath = "\\bin\\", .zipsize = 1, .filesize = 7};
    WriteLists({{.md5 = "0", .name = "ZelWeb.exe"}}, {entry});

    LogCapture log;
    EXPECT_EQ(MakeDownloader()->DownLoad(), c.ok);
    EXPECT_EQ(program_.Read("Update/bin/a.dll"), c.unpacked);
    EXPECT_FALSE(std::filesystem::exists(program_.path() / "escaped.dll"));
    EXPECT_FALSE(std::filesystem::exists(program_.path().parent_path() / "escaped.dll"));
    EXPECT_EQ(std::filesystem::exists(program_.path() / "Update/bin/a.dll.zip"), !c.ok);
    if (!c.ok) {
      EXPECT_EQ(log.Count(std::string("] MD5 不一致，计算值：") + kEmptyMd5 + " 期望值：" + c.listed_md5 + "\r\n"), 1)
          << log.Text();
      EXPECT_EQ(log.Count("] 文件下载出现异常，下载终止...\r\n"), 1) << log.Text();
    }
  }
}

TEST_F(DownloadTest, ArchiveThatIsNoZipIsKeptAndReported) {
  Serve("files/a.dll.zip", "this is not a zip archive");
  ListEntry entry{.md5 = Md5Of("x"), .name = "a.dll", .zipsize = 25, .filesize = 1};
  WriteLists({{.md5 = "0", .name = "ZelWeb.exe"}}, {entry});
  LogCapture log;
  EXPECT_FALSE(MakeDownloader()->DownLoad());
  EXPECT_EQ(Gets("files/a.dll.zip"), 1);
  EXPECT_EQ(log.Count("] 解压失败：" + WideToUtf8(program_.Path("Update/a.dll.zip")) + "\r\n"), 1) << log.Text();
  EXPECT_EQ(program_.Read("Update/a.dll.zip"), "this is not a zip archive");
}

TEST_F(DownloadTest, UnpackingStopsOnceTheFileOutgrowsItsListedSize) {
  const std::string content(100000, 'f');
  ListEntry entry = Publish("a.dll", content);
  entry.filesize = 1000;
  WriteLists({{.md5 = "0", .name = "ZelWeb.exe"}}, {entry});
  LogCapture log;
  EXPECT_FALSE(MakeDownloader()->DownLoad());
  EXPECT_EQ(log.Count("] 解压文件超出列表大小：" + WideToUtf8(program_.Path("Update/a.dll")) + " 列表大小：1000\r\n"),
            1)
      << log.Text();
  EXPECT_EQ(log.Count("] 解压失败：" + WideToUtf8(program_.Path("Update/a.dll.zip")) + "\r\n"), 1) << log.Text();
  EXPECT_FALSE(std::filesystem::exists(program_.path() / "Update/a.dll"));

  entry.filesize = static_cast<std::int64_t>(content.size());
  WriteLists({{.md5 = "0", .name = "ZelWeb.exe"}}, {entry});
  EXPECT_TRUE(MakeDownloader()->DownLoad()) << "exactly the listed size";
}

TEST_F(DownloadTest, NewFilesTakeThePermissionBitsOfTheirArchive) {
  std::string archive = (scratch_.path() / "tool.zip").string();
  WriteZip(archive, {{"tool", "#!/bin/sh\necho new\n", 0755}});
  Serve("files/tool.zip", scratch_.Read("tool.zip"));
  ListEntry entry{.md5 = Md5Of("#!/bin/sh\necho new\n"), .name = "tool", .zipsize = 1, .filesize = 20};
  WriteLists({{.md5 = "0", .name = "ZelWeb.exe"}}, {entry});
  ASSERT_TRUE(MakeDownloader()->DownLoad());
  auto permissions = std::filesystem::status(program_.path() / "Update/tool").permissions();
  EXPECT_EQ(permissions & std::filesystem::perms::all, std::filesystem::perms(0755));
}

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
    ListEntry evil = Publish(c.name.empty() ? "unnamed" : "escaped.dll", "evil");
    evil.name = c.name;
    evil.localpath = c.localpath;
    WriteLists({{.md5 = "0", .name = "ZelWeb.exe"}}, {good, evil});
    auto downloader = MakeDownloader();
    LogCapture log;
    EXPECT_FALSE(downloader->DownLoad());
    EXPECT_EQ(log.Count("] 文件路径超出程序目录，拒绝下载：localpath=" + c.localpath + " name=" + c.name + "\r\n"), 0)
        << "the record shows the paths as read";
    std::string shown = c.localpath;
    std::replace(shown.begin(), shown.end(), '\\', '/');
    EXPECT_EQ(log.Count("] 文件路径超出程序目录，拒绝下载：localpath=" + shown + " name=" + c.name + "\r\n"), 1)
        << log.Text();
    EXPECT_TRUE(downloader->getUpdateFileList().empty());
    EXPECT_EQ(Gets("files/good.dll.zip"), 0);
    EXPECT_EQ(Gets("files/escaped.dll.zip"), 0);
    EXPECT_FALSE(std::filesystem::exists(program_.path().parent_path() / "escaped.dll"));
    EXPECT_FALSE(std::filesystem::exists(program_.path() / "escaped.dll"));
  }
}

class FailingFolders final : public FileSystem {
 public:
  explicit FailingFolders(std::wstring refused) : refused_(std::move(refused)) {}
  bool Exists(const std::wstring& path) override { return RealFileSystem().Exists(path); }
  bool IsFolder(const std::wstring& path) override { return RealFileSystem().IsFolder(path); }
  bool CreateFolders(const std::wstring& path) override {
    if (path == refused_) {
      errno = EACCES;
      return false;
    }
    return RealFileSystem().CreateFolders(path);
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

TEST_F(DownloadTest, TargetFolderThatCannotBeCreatedStopsTheDownload) {
  ListEntry entry = Publish("a.dll", "a", "\\locked\\");
  WriteLists({{.md5 = "0", .name = "ZelWeb.exe"}}, {entry});
  std::wstring folder = program_.Path("Update/locked/");
  FailingFolders files(folder);
  SetFileSystemForTesting(&files);
  LogCapture log;
  bool ok = MakeDownloader()->DownLoad();
  SetFileSystemForTesting(nullptr);
  EXPECT_FALSE(ok);
  EXPECT_EQ(log.Count("] 创建路径：" + WideToUtf8(folder) + "失败，错误原因：Permission denied\r\n"), 1) << log.Text();
  EXPECT_EQ(Gets("files/a.dll.zip"), 0);
}

}  // namespace
}  // namespace zel
