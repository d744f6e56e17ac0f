// The update program as a process: the built ZelUpdater in a program folder of its own with release 1 of a
// small installation and the sample client running from it, release 2 on a local update server, and the
// window on an Xvfb display of the test's own, seen through screenshots and clicked through XTest.
#include <SimpleIni.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/graphics/drawing.h"
#include "platform/lock/named_lock.h"
#include "platform/shell/desktop_entry.h"
#include "platform/text/wide_text.h"
#include "platform/window/window_testing.h"
#include "tests/platform/process/child_process.h"
#include "tests/support/file_list_xml.h"
#include "tests/support/gzip_text.h"
#include "tests/support/local_http_server.h"
#include "tests/support/message_loop_thread.h"
#include "tests/support/other_user.h"
#include "tests/support/scoped_environment_variable.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xvfb_server.h"
#include "tests/support/zip_writer.h"
#include "tests/updater/upgrade/release_fixture.h"
#include "toolkit/skin_archive.h"
#include "toolkit/tab_box.h"
#include "toolkit/toolkit.h"
#include "toolkit/window_base.h"
#include "updater/resources/updater_skin.h"
#include "updater/startup/upgrade_state.h"

namespace zel {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr auto kPageLimit = 60s;
constexpr auto kExitLimit = 90s;
constexpr Size kScreen{1024, 768};
// Button backgrounds of the skin ("red", "btn_normal_gray").
constexpr uint32_t kUpgradeRed = 0xFFE0312B;
constexpr uint32_t kLaterGray = 0xFFEDEDED;

const std::string kOldName = "Zel 客户端";
const std::string kNewName = "Zel 专业版";
const std::string kUninstallKey =
    "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ZelClient_pc";
const std::vector<std::string> kClientArguments = {"--process-name", "ZelClient.exe", "--main-process-name",
                                                   "ZelClient.exe"};

std::string SystemXml(const std::string& name, const std::string& version) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n  <softName>" + name +
         "</softName>\n  <softNameAbbr>ZelClient</softNameAbbr>\n  <companyName>Zel</companyName>\n  <version>" +
         version + "</version>\n</root>\n";
}

// Gives `top` and everything in it to kOtherUserId, except `kept` and what is in it; links themselves.
void GiveToOtherUser(const fs::path& top, const fs::path& kept = {}) {
  auto give = [&](const fs::path& path) {
    if (!kept.empty() && (path == kept || path.string().starts_with(kept.string() + "/"))) return;
    ASSERT_EQ(::lchown(path.c_str(), kOtherUserId, kOtherUserId), 0) << path;
  };
  give(top);
  if (!fs::is_directory(fs::symlink_status(top))) return;
  for (const auto& entry : fs::recursive_directory_iterator(top)) give(entry.path());
}

struct ReleaseEntry {
  std::string folder;  // "" or "data/"
  std::string name;
  std::optional<std::string> old_content;  // nothing: new with release 2
  std::string new_content;
  unsigned mode = 0;  // the permission bits its archive stores; 0: none
};

// Where the update window's buttons are on a screen: it is centred, and the skin lays it out the same
// everywhere, so a headless copy of its layout tells.
class LayoutProbe : public ui::WindowBase {
 protected:
  std::wstring GetSkinFolder() override { return L"Updater"; }
  std::wstring GetSkinFile() override { return L"Updater.xml"; }
  std::wstring GetWindowClassName() const override { return L"ZelUpdaterLayoutProbe"; }
};

struct ButtonPlaces {
  Point later;
  Point upgrade;
  // Inside each button's background, clear of its text.
  Point later_background;
  Point upgrade_background;
};

ButtonPlaces ProbeButtonPlaces() {
  ButtonPlaces places;
  UseHeadlessDisplayForTesting();
  MessageLoopThread loop;
  loop.Run([&] {
    auto skin = UpdaterSkinArchive();
    ASSERT_TRUE(ui::OpenSkinArchive(skin.data(), skin.size(), ""));
    ASSERT_TRUE(ui::Startup(ui::StartupOptions{}));
    auto* probe = new LayoutProbe;
    ASSERT_NE(probe->Create(nullptr, L"probe", 0, 0), nullptr);
    dynamic_cast<ui::TabBox*>(probe->FindControl(L"tab_switch"))->SelectItem(1);
    Rect window = probe->GetRoot()->GetPos();
    Point origin{(kScreen.width - window.Width()) / 2, (kScreen.height - window.Height()) / 2};
    auto centre = [&](const Rect& r) {
      return Point{origin.x + (r.left + r.right) / 2, origin.y + (r.top + r.bottom) / 2};
    };
    auto corner = [&](const Rect& r) { return Point{origin.x + r.left + 3, origin.y + r.top + 3}; };
    Rect later = probe->FindControl(L"btn_later")->GetPos();
    Rect upgrade = probe->FindControl(L"btn_upgrade")->GetPos();
    places = ButtonPlaces{centre(later), centre(upgrade), corner(later), corner(upgrade)};
    ui::Shutdown();
    ui::CloseSkinArchive();
  });
  return places;
}

class UpdaterProcessTest : public testing::Test {
 protected:
  explicit UpdaterProcessTest(const fs::path& under = fs::temp_directory_path()) : root_(under) {}

  void SetUp() override {
    places_ = ProbeButtonPlaces();
    ASSERT_TRUE(xvfb_.ok()) << "Xvfb did not start";
    xvfb_.WatchWindowMaps();
    // Away from the window, so no button is hot when the screenshots look at it.
    xvfb_.MovePointer(Point{0, 0});
    for (const char* folder : {"desktop", "data/applications", "registry", "runtime"}) {
      fs::create_directories(root_.path() / folder);
    }
    fs::permissions(root_.path() / "runtime", fs::perms::owner_all);
    environment_.emplace_back("DISPLAY", xvfb_.display_name());
    environment_.emplace_back("XDG_DESKTOP_DIR", Native("desktop"));
    environment_.emplace_back("XDG_DATA_HOME", Native("data"));
    environment_.emplace_back("ZEL_REGISTRY_ROOT", Native("registry"));
    environment_.emplace_back("XDG_RUNTIME_DIR", Native("runtime"));

    server_.server().Get(R"(/update/(.*))", [this](const httplib::Request& request, httplib::Response& response) {
      std::string path = request.matches[1];
      // HEAD requests (a download asks for the size first) are not counted.
      bool list_get = path == "filelists.xml" && request.method == "GET";
      if (list_get && ++list_requests_ > 1 && refetch_ != Refetch::kList) {
        AnswerRefetch(response);
        return;
      }
      std::lock_guard lock(mutex_);
      auto found = served_.find(path);
      if (found == served_.end()) {
        response.status = 404;
        return;
      }
      response.set_header("EagleId", "test");
      response.set_content(found->second, "application/octet-stream");
    });
    server_.Start();

    CopyExecutable(ZEL_UPDATER_PROGRAM, App("ZelUpdater"));
    CopyExecutable(ZEL_SAMPLE_CLIENT, App("ZelClient.exe"));
    client_binary_ = *ReadFile(App("ZelClient.exe"));
    release_ = {
        {"config/", "system.xml", SystemXml(kOldName, "1.0.0"), SystemXml(kNewName, "2.0.0")},
        {"data/", "layout.txt", "layout of release 1\n", "layout of release 2, with new columns\n"},
        {"data/", "notes.txt", std::nullopt, "notes of release 2\n"},
        {"bin/", "report.sh", std::nullopt, "#!/bin/sh\necho release 2\n", 0755},
        {"", "quotes.dat", std::string(70000, 'q'), std::string(70000, 'q')},
    };
    std::vector<ListEntry> old_list;
    if (large_client_) {
      // Bytes after an executable's end do not keep it from running; the running client is copied away, which
      // takes a while at this size.
      release_.push_back({"", "ZelClient.exe", client_binary_ + std::string(kLargeClientPadding, '\0'),
                          client_binary_ + "release 2", 0755});
    } else {
      old_list.push_back(Entry("", "ZelClient.exe", client_binary_));
    }
    std::vector<ListEntry> new_list = old_list;
    for (const ReleaseEntry& file : release_) {
      if (file.old_content) {
        WriteFile(App(file.folder + file.name), *file.old_content);
        old_list.push_back(Entry(file.folder, file.name, *file.old_content));
      }
      new_list.push_back(Publish(file));
    }
    WriteFile(App("filelists.xml"), FileListXml("1", old_list));
    server_list_ = FileListXml("2", new_list);
    Serve("filelists.xml", server_list_);
    WriteFile(App("Config/urlconfig.xml"), "<root><common><update>" + server_.BaseUrl() +
                                               "/update/</update><updatetips>发现新版本</updatetips></common></root>");

    WriteFile(Native("registry/" + UninstallKeyFile()),
              "[" + kUninstallKey + "]\nDisplayName = " + kOldName + "\nDisplayVersion = 1.0.0.0\n");
    ASSERT_TRUE(SaveDesktopEntry(Utf8ToWide(Native("desktop/" + kOldName + ".desktop")),
                                 {Utf8ToWide(kOldName), Utf8ToWide(App("ZelClient.exe")), L"", L"", L""}));
    fs::create_directories(root_.path() / "data/applications" / kOldName);
    ASSERT_TRUE(SaveDesktopEntry(Utf8ToWide(Native("data/applications/" + kOldName + "/" + kOldName + ".desktop")),
                                 {Utf8ToWide(kOldName), Utf8ToWide(App("ZelClient.exe")), L"", L"", L""}));
  }

  void TearDown() override {
    // A client started against a test's expectation is stopped too.
    if (std::optional<std::string> report = ReadFile(App("client.pid")); report && report->ends_with("\n")) {
      started_clients_.push_back(std::stoi(*report));
    }
    for (pid_t pid : started_clients_) {
      if (ExecutableOf(pid) == App("ZelClient.exe")) ::kill(pid, SIGKILL);
    }
  }

  std::string Native(const std::string& relative) const { return (root_.path() / relative).string(); }
  std::string App(const std::string& relative) const { return Native("app/" + relative); }
  static std::string UninstallKeyFile() {
    return "HKEY_LOCAL_MACHINE/Software/Microsoft/Windows/CurrentVersion/Uninstall/ZelClient_pc.ini";
  }

  ListEntry Entry(const std::string& folder, const std::string& name, const std::string& content) const {
    ListEntry entry;
    entry.name = name;
    entry.localpath = "\\" + folder;
    for (char& c : entry.localpath) c = c == '/' ? '\\' : c;
    entry.md5 = WideToUtf8(Md5Hex(content));
    entry.filesize = static_cast<std::int64_t>(content.size());
    return entry;
  }
  // Serves release 2's `file` zipped and returns its entry.
  ListEntry Publish(const ReleaseEntry& file) {
    ListEntry entry = Entry(file.folder, file.name, file.new_content);
    entry.remotepath = "files\\" + file.folder;
    for (char& c : entry.remotepath) c = c == '/' ? '\\' : c;
    std::string archive = Native("archives/" + file.folder + file.name + ".zip");
    fs::create_directories(fs::path(archive).parent_path());
    WriteZip(archive, {{file.name, file.new_content, file.mode}});
    entry.zipsize = static_cast<std::int64_t>(fs::file_size(archive));
    Serve("files/" + file.folder + file.name + ".zip", *ReadFile(archive));
    return entry;
  }
  void Serve(const std::string& path, std::string bytes) {
    std::lock_guard lock(mutex_);
    served_[path] = std::move(bytes);
  }
  void Unserve(const std::string& path) {
    std::lock_guard lock(mutex_);
    served_.erase(path);
  }

  // Starts the client from the program folder and waits until it runs.
  std::unique_ptr<ChildProcess> StartClient() {
    auto client = Start(App("ZelClient.exe"), {});
    EXPECT_TRUE(ClientReport()) << "the client did not start";
    return client;
  }
  // Waits for a client started from the program folder to report itself; its id, or nothing.
  std::optional<pid_t> ClientReport() {
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
      std::optional<std::string> report = ReadFile(App("client.pid"));
      if (report && report->ends_with("\n")) {
        fs::remove(App("client.pid"));
        return std::stoi(*report);
      }
      std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
  }
  // The client that the update program started; stopped when the test ends.
  std::optional<pid_t> ClientStartedByUpdater() {
    std::optional<pid_t> pid = ClientReport();
    if (pid) started_clients_.push_back(*pid);
    return pid;
  }
  static std::string ExecutableOf(pid_t pid) {
    std::error_code error;
    return fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).string();
  }

  std::unique_ptr<ChildProcess> StartUpdater() { return Start(App("ZelUpdater"), kClientArguments); }
  // Starts `program`, through run_as_ when a derived fixture set it.
  std::unique_ptr<ChildProcess> Start(const std::string& program, std::vector<std::string> arguments) const {
    if (run_as_.empty()) return std::make_unique<ChildProcess>(program, arguments);
    std::vector<std::string> through(run_as_.begin() + 1, run_as_.end());
    through.push_back(program);
    through.insert(through.end(), arguments.begin(), arguments.end());
    return std::make_unique<ChildProcess>(run_as_.front(), through);
  }
  // The exit code, or nothing when the program did not end in time.
  static std::optional<int> ExitCode(ChildProcess& process) {
    std::optional<int> status = process.Wait(kExitLimit);
    if (!status || !WIFEXITED(*status)) return std::nullopt;
    return static_cast<signed char>(WEXITSTATUS(*status));
  }

  // Takes screenshots until the confirmation page is on the screen; whether it came in time.
  bool WaitForConfirmationPage(ChildProcess& updater) {
    std::string shot = Native("screen.png");
    auto deadline = std::chrono::steady_clock::now() + kPageLimit;
    while (std::chrono::steady_clock::now() < deadline && !updater.Ended()) {
      SurfacePtr screen = xvfb_.Capture(shot);
      if (screen && PixelAt(screen.get(), places_.upgrade_background.x, places_.upgrade_background.y) == kUpgradeRed &&
          PixelAt(screen.get(), places_.later_background.x, places_.later_background.y) == kLaterGray) {
        return true;
      }
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }

  // How the server answers the window's own look at its list, the second request for it.
  enum class Refetch {
    kList,
    kError,
    // The list's first 100 bytes as a 206 answer.
    kPartial,
    // The list gzipped, which the program never asks for.
    kGzipped,
  };
  void AnswerRefetch(httplib::Response& response) const {
    switch (refetch_.load()) {
      case Refetch::kError:
        response.status = 500;
        response.set_content("<html>server error</html>\n", "text/html");
        break;
      case Refetch::kPartial:
        response.status = 206;
        response.set_header("Content-Range", "bytes 0-99/" + std::to_string(server_list_.size()));
        response.set_content(server_list_.substr(0, 100), "text/xml");
        break;
      case Refetch::kGzipped:
        response.set_header("Content-Encoding", "gzip");
        response.set_content(Gzip(server_list_), "text/xml");
        break;
      case Refetch::kList:
        break;
    }
  }

  std::optional<std::string> State() const { return ReadFile(App("upgrade_state.ini")); }
  std::string TodayState(int count) const {
    return "[upgrade]\ndate=" + WideToUtf8(GetTodayText()) + "\nfail_count=" + std::to_string(count) + "\n";
  }
  std::string Log() const { return ReadFile(App("Logs/ZelUpdater.log")).value_or(""); }
  void ExpectReleaseInstalled(int release) const {
    for (const ReleaseEntry& file : release_) {
      std::optional<std::string> expected = release == 1 ? file.old_content : file.new_content;
      std::optional<std::string> installed = ReadFile(App(file.folder + file.name));
      // A failure shows the start of each, not two copies of a large file.
      auto shown = [](const std::optional<std::string>& content) {
        return content ? std::to_string(content->size()) + " bytes: " + content->substr(0, 100) : "(none)";
      };
      EXPECT_TRUE(installed == expected) << file.folder + file.name << " is " << shown(installed) << "\nnot "
                                         << shown(expected);
    }
  }

  // The client that runs from the program folder is still the one that ran before the click.
  void ExpectClientKeptRunning(ChildProcess& client) {
    EXPECT_EQ(Log().find("结束进程："), std::string::npos) << "the client was stopped: " << Log();
    EXPECT_FALSE(client.Ended());
    EXPECT_EQ(ExecutableOf(client.pid()), App("ZelClient.exe"));
    EXPECT_FALSE(fs::exists(App("client.pid"))) << "no second client";
  }

  // Set by a derived fixture's constructor: release 1's client is large and release 2 replaces it.
  bool large_client_ = false;
  // Set by a derived fixture: the program and arguments that start the client and the update program.
  std::vector<std::string> run_as_;
  static constexpr size_t kLargeClientPadding = 256 << 20;

  TempFolder root_;
  XvfbServer xvfb_{kScreen};
  std::list<ScopedEnvironmentVariable> environment_;
  // What the server's handler uses outlives the server.
  std::mutex mutex_;
  std::map<std::string, std::string> served_;
  std::atomic<int> list_requests_{0};
  std::atomic<Refetch> refetch_{Refetch::kList};
  LocalHttpServer server_;
  ButtonPlaces places_;
  std::vector<ReleaseEntry> release_;
  std::string client_binary_;
  std::string server_list_;
  std::vector<pid_t> started_clients_;
};

TEST_F(UpdaterProcessTest, LaterClosesTheConfirmationPageAndChangesNothing) {
  WriteFile(App("upgrade_state.ini"), TodayState(1));
  auto client = StartClient();
  auto updater = StartUpdater();

  ASSERT_TRUE(WaitForConfirmationPage(*updater)) << Log();
  EXPECT_EQ(xvfb_.WindowsMapped(), 1) << "shown once, after the download";
  EXPECT_TRUE(fs::exists(App("Update/data/notes.txt")));
  ChildProcess second(App("ZelUpdater"), kClientArguments);
  EXPECT_EQ(ExitCode(second), -1) << "a second instance while the first runs";

  xvfb_.Click(places_.later);
  EXPECT_EQ(ExitCode(*updater), 0);
  EXPECT_EQ(State(), TodayState(1));
  ExpectReleaseInstalled(1);
  EXPECT_FALSE(client->Ended()) << "the client keeps running";
  EXPECT_FALSE(fs::exists(App("client.pid"))) << "no client was started";
  EXPECT_TRUE(fs::exists(Native("desktop/" + kOldName + ".desktop")));
}

TEST_F(UpdaterProcessTest, WithoutADisplayTheDownloadIsKeptAndNothingElseHappens) {
  for (const char* display : {":4093", ""}) {
    SCOPED_TRACE(std::string("DISPLAY=") + display);
    WriteFile(App("upgrade_state.ini"), TodayState(1));
    fs::remove(App("Logs/ZelUpdater.log"));
    ScopedEnvironmentVariable no_display("DISPLAY", display);
    if (*display == '\0') no_display.Unset();
    auto client = StartClient();
    auto updater = StartUpdater();

    EXPECT_EQ(ExitCode(*updater), 0) << "no endless wait for a click";
    EXPECT_NE(Log().find("] 没有可用的显示器（DISPLAY），无法显示升级确认页面，稍后升级\r\n"), std::string::npos)
        << Log();
    if (*display != '\0') {
      EXPECT_NE(Log().find("] 显示器无法使用：display :4093 cannot be opened: "), std::string::npos) << Log();
    }
    EXPECT_EQ(Log().find("开始更新文件"), std::string::npos) << Log();
    EXPECT_TRUE(fs::exists(App("Update/data/notes.txt"))) << "kept for the next run";
    EXPECT_EQ(State(), TodayState(1));
    ExpectReleaseInstalled(1);
    EXPECT_FALSE(client->Ended()) << "the client keeps running";
    EXPECT_FALSE(fs::exists(App("client.pid"))) << "no client was started";
  }
  EXPECT_EQ(xvfb_.WindowsMapped(), 0);
}

TEST_F(UpdaterProcessTest, UpgradeNowReplacesTheFilesAndStartsTheClientAgain) {
  WriteFile(App("upgrade_state.ini"), TodayState(2));
  // Other programs' launchers whose names hold the old name: never the update program's to remove.
  const std::vector<std::string> others = {"其他 " + kOldName + ".desktop", kOldName + ".desktop.txt"};
  for (const std::string& other : others) {
    ASSERT_TRUE(
        SaveDesktopEntry(Utf8ToWide(Native("desktop/" + other)), {L"other", L"/opt/other/client", L"", L"", L""}));
  }
  auto client = StartClient();
  auto updater = StartUpdater();
  ASSERT_TRUE(WaitForConfirmationPage(*updater)) << Log();

  xvfb_.Click(places_.upgrade);
  EXPECT_EQ(ExitCode(*updater), 0);
  EXPECT_TRUE(client->Ended()) << "the running client was stopped";
  ExpectReleaseInstalled(2);
  EXPECT_EQ(ReadFile(App("filelists.xml")), server_list_);
  EXPECT_EQ(fs::status(App("bin/report.sh")).permissions() & fs::perms::all, fs::perms(0755))
      << "a new executable can be started";
  EXPECT_EQ(State(), TodayState(0));
  EXPECT_NE(Log().find("文件升级成功！！！"), std::string::npos) << Log();

  std::optional<pid_t> restarted = ClientStartedByUpdater();
  ASSERT_TRUE(restarted) << "the client was not started again";
  EXPECT_EQ(ExecutableOf(*restarted), App("ZelClient.exe"));

  // The product's new name reaches the launchers and the uninstall entry.
  EXPECT_FALSE(fs::exists(Native("desktop/" + kOldName + ".desktop")));
  for (const std::string& other : others) EXPECT_TRUE(fs::exists(Native("desktop/" + other))) << other;
  DesktopEntry launcher;
  ASSERT_TRUE(LoadDesktopEntry(Utf8ToWide(Native("desktop/" + kNewName + ".desktop")), launcher));
  EXPECT_EQ(WideToUtf8(launcher.target), App("ZelClient.exe"));
  EXPECT_TRUE(fs::exists(Native("data/applications/" + kNewName + "/" + kNewName + ".desktop")));
  CSimpleIniA key;
  key.SetUnicode(true);
  ASSERT_GE(key.LoadFile(Native("registry/" + UninstallKeyFile()).c_str()), 0);
  EXPECT_STREQ(key.GetValue(kUninstallKey.c_str(), "DisplayName", ""), kNewName.c_str());
  EXPECT_STREQ(key.GetValue(kUninstallKey.c_str(), "DisplayVersion", ""), "2.0.0.0");
  EXPECT_STREQ(key.GetValue(kUninstallKey.c_str(), "Publisher", ""), "Zel");
  EXPECT_STREQ(key.GetValue(kUninstallKey.c_str(), "DisplayIcon", ""), App("ZelClient.exe").c_str());
}

TEST_F(UpdaterProcessTest, ListThatCannotBeInstalledWholeIsRefusedBeforeTheClientIsTouched) {
  const std::string forged = "2026-01-01 00:00:00.000 ERROR [1] [Updater::Upgrade@1] INJECTED";
  ListEntry layout = Entry("data/", "layout.txt", release_[1].new_content);
  ListEntry layout_again = layout;
  layout_again.localpath = "\\data\\.\\";
  ListEntry folder = Publish({"", "data", std::nullopt, "a file in place of a folder"});
  ListEntry newline = Publish({"data/", "notes.txt&#10;" + forged, std::nullopt, "x"});
  struct Case {
    const char* what;
    ListEntry added;
    std::string record;
  } cases[] = {
      {"SameFileTwice", layout_again,
       "localpath=/data/./ name=layout.txt: 与条目 localpath=/data/ name=layout.txt 是同一个文件：" +
           App("data/layout.txt")},
      {"Folder", folder, "localpath=/ name=data: 目标是安装目录中的文件夹：" + App("data")},
      {"NameWithALineFeed", newline,
       "localpath=/data/ name=notes.txt\\n" + forged + ": 路径含有升级记录无法保存的字符（|、CR 或 LF）"},
  };
  // Release 2's list with one more entry.
  auto with_entry = [this](const ListEntry& added) {
    constexpr std::string_view kEnd = "</filelist>\r\n";
    const std::string none = FileListXml("2", {});
    const std::string one = FileListXml("2", {added});
    const std::string line = one.substr(none.size() - kEnd.size(), one.size() - none.size());
    return server_list_.substr(0, server_list_.size() - kEnd.size()) + line + std::string(kEnd);
  };
  auto client = StartClient();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(App("upgrade_state.ini"), TodayState(0));
    fs::remove(App("Logs/ZelUpdater.log"));
    fs::remove_all(App("Update"));
    Serve("filelists.xml", with_entry(c.added));
    auto updater = StartUpdater();

    EXPECT_EQ(ExitCode(*updater), 0);
    EXPECT_NE(Log().find("] 下载文件失败！，错误原因：文件列表条目不可安装，拒绝升级：" + c.record + "\r\n"),
              std::string::npos)
        << Log();
    EXPECT_EQ(Log().find("\n2026-01-01"), std::string::npos) << "no forged record: " << Log();
    EXPECT_EQ(Log().find("文件下载成功"), std::string::npos) << Log();
    std::vector<std::string> in_update;
    for (const auto& entry : fs::recursive_directory_iterator(App("Update"))) {
      in_update.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(in_update, std::vector<std::string>{"filelists.xml"});
    EXPECT_EQ(State(), TodayState(1));
    ExpectReleaseInstalled(1);
    EXPECT_FALSE(client->Ended()) << "the client was not stopped";
  }
  EXPECT_EQ(xvfb_.WindowsMapped(), 0);
  EXPECT_FALSE(fs::exists(App("client.pid"))) << "no second client";
}

TEST_F(UpdaterProcessTest, DownloadFailureCountsAFailureAndStartsTheClient) {
  Unserve("files/data/layout.txt.zip");
  auto updater = StartUpdater();

  EXPECT_EQ(ExitCode(*updater), 0);
  EXPECT_EQ(xvfb_.WindowsMapped(), 0) << "the window stays hidden";
  EXPECT_EQ(State(), TodayState(1));
  EXPECT_NE(Log().find("下载文件失败！"), std::string::npos) << Log();
  ExpectReleaseInstalled(1);
  std::optional<pid_t> started = ClientStartedByUpdater();
  ASSERT_TRUE(started) << "the client was not started";
  EXPECT_EQ(ExecutableOf(*started), App("ZelClient.exe"));
}

TEST_F(UpdaterProcessTest, ListsEqualAtTheButtonCloseWithoutRecordingAnything) {
  WriteFile(App("upgrade_state.ini"), TodayState(2));
  auto client = StartClient();
  auto updater = StartUpdater();
  ASSERT_TRUE(WaitForConfirmationPage(*updater)) << Log();

  // Another run brought the installation up to the server's list meanwhile.
  WriteFile(App("filelists.xml"), server_list_);
  xvfb_.Click(places_.upgrade);
  EXPECT_EQ(ExitCode(*updater), 0);
  EXPECT_NE(Log().find("版本已更新，退出升级逻辑"), std::string::npos) << Log();
  EXPECT_EQ(State(), TodayState(2));
  ExpectReleaseInstalled(1);
  EXPECT_FALSE(client->Ended());
  EXPECT_FALSE(fs::exists(App("client.pid")));
}

TEST_F(UpdaterProcessTest, ReplaceStageWithoutTheServersListLeavesTheClientRunning) {
  // An earlier run downloaded release 2; now the server cannot give its list.
  WriteFile(App("Update/filelists.xml"), server_list_);
  Unserve("filelists.xml");
  auto client = StartClient();
  std::vector<std::string> arguments{"--upgrade-stage", "replace"};
  arguments.insert(arguments.end(), kClientArguments.begin(), kClientArguments.end());
  ChildProcess updater(App("ZelUpdater"), arguments);

  EXPECT_EQ(ExitCode(updater), 0);
  EXPECT_EQ(xvfb_.WindowsMapped(), 0) << "no page offers what the server did not confirm";
  EXPECT_NE(Log().find("] 下载文件失败！，错误原因：下载文件列表失败：" + server_.BaseUrl() +
                       "/update/filelists.xml: cannot get remote file size: HTTP 404, content length 0\r\n"),
            std::string::npos)
      << Log();
  EXPECT_FALSE(client->Ended()) << "the client was stopped for nothing";
  EXPECT_EQ(Log().find("结束进程："), std::string::npos) << Log();
  EXPECT_EQ(ReadFile(App("Update/filelists.xml")), server_list_);
  EXPECT_EQ(State(), TodayState(1));
  ExpectReleaseInstalled(1);
}

TEST_F(UpdaterProcessTest, FailedSecondLookAtTheListCountsAFailureAndNeverShowsTheWindow) {
  WriteFile(App("upgrade_state.ini"), TodayState(1));
  refetch_ = Refetch::kError;
  auto updater = StartUpdater();

  EXPECT_EQ(ExitCode(*updater), 0);
  EXPECT_EQ(list_requests_, 2);
  EXPECT_EQ(xvfb_.WindowsMapped(), 0);
  EXPECT_NE(Log().find("] 下载文件失败！，错误原因：下载文件列表失败：" + server_.BaseUrl() +
                       "/update/filelists.xml: HTTP 500\r\n"),
            std::string::npos)
      << Log();
  EXPECT_EQ(ReadFile(App("Update/filelists.xml")), server_list_) << "the error page is no list";
  EXPECT_EQ(State(), TodayState(2));
  ExpectReleaseInstalled(1);
  ClientStartedByUpdater();
}

TEST_F(UpdaterProcessTest, ListThatDidNotArriveWholeIsAFailedLookAndNeverTheList) {
  struct Case {
    const char* what;
    Refetch refetch;
    std::string cause;
  } cases[] = {
      {"PartOfTheList", Refetch::kPartial, "HTTP 206"},
      {"GzippedList", Refetch::kGzipped, "HTTP 200, Content-Encoding gzip not decoded"},
  };
  int failures = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(App("Logs/ZelUpdater.log"));
    list_requests_ = 0;
    refetch_ = c.refetch;
    auto updater = StartUpdater();

    EXPECT_EQ(ExitCode(*updater), 0);
    EXPECT_EQ(list_requests_, 2);
    EXPECT_NE(Log().find("] 下载文件失败！，错误原因：下载文件列表失败：" + server_.BaseUrl() +
                         "/update/filelists.xml: " + c.cause + "\r\n"),
              std::string::npos)
        << Log();
    EXPECT_EQ(ReadFile(App("Update/filelists.xml")), server_list_) << "what arrived is no list";
    EXPECT_FALSE(fs::exists(App("Update/filelists.xml.part")));
    EXPECT_EQ(State(), TodayState(++failures));
  }
  EXPECT_EQ(xvfb_.WindowsMapped(), 0);
  ExpectReleaseInstalled(1);
  EXPECT_TRUE(ClientStartedByUpdater()) << "started after the first look, still running at the second";
}

TEST_F(UpdaterProcessTest, LinksAndOtherNamesInUpdateAreReplacedNeverWrittenThrough) {
  // Documents of another user of the machine, and the names in Update/ that the program writes.
  const std::vector<std::string> documents = {"part", "archive", "unpacked", "verified"};
  const std::vector<std::string> names = {"Update/filelists.xml.part", "Update/data/layout.txt.zip",
                                          "Update/data/layout.txt", "Update/data/notes.txt"};
  auto document = [this](const std::string& name) { return Native("documents/" + name); };
  auto plant = [&](bool hard) {
    fs::remove_all(App("Update"));
    fs::create_directories(App("Update/data"));
    for (size_t i = 0; i < names.size(); ++i) {
      // The last one holds what the program would download: it must still never become the installed file.
      WriteFile(document(documents[i]), i == 3 ? release_[2].new_content : "the user's " + documents[i]);
      if (hard) {
        fs::create_hard_link(document(documents[i]), App(names[i]));
      } else {
        fs::create_symlink(document(documents[i]), App(names[i]));
      }
    }
  };
  auto expect_untouched = [&] {
    for (size_t i = 0; i < names.size(); ++i) {
      EXPECT_EQ(ReadFile(document(documents[i])), i == 3 ? release_[2].new_content : "the user's " + documents[i]);
      EXPECT_EQ(fs::hard_link_count(document(documents[i])), 1u) << documents[i];
    }
  };
  auto client = StartClient();

  plant(false);
  auto first = StartUpdater();
  ASSERT_TRUE(WaitForConfirmationPage(*first)) << Log();
  xvfb_.Click(places_.later);
  EXPECT_EQ(ExitCode(*first), 0);
  expect_untouched();
  for (const char* name : {"Update/filelists.xml", "Update/data/layout.txt", "Update/data/notes.txt"}) {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(App(name)))) << name;
  }

  plant(true);
  auto second = StartUpdater();
  ASSERT_TRUE(WaitForConfirmationPage(*second)) << Log();
  xvfb_.Click(places_.upgrade);
  EXPECT_EQ(ExitCode(*second), 0);
  expect_untouched();
  ExpectReleaseInstalled(2);
  for (const char* name : {"data/layout.txt", "data/notes.txt"}) {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(App(name)))) << name;
    EXPECT_EQ(fs::hard_link_count(App(name)), 1u) << name;
  }
  EXPECT_NE(Log().find("文件升级成功！！！"), std::string::npos) << Log();
  ClientStartedByUpdater();
}

TEST_F(UpdaterProcessTest, NewerListThatChangesNoFileIsAdoptedWithoutAFailure) {
  // Release 3 only renames the version of every file.
  std::string old_list = *ReadFile(App("filelists.xml"));
  std::string renamed = old_list;
  for (size_t at = renamed.find("<filelist"); (at = renamed.find(" version=\"", at)) != std::string::npos; ++at) {
    renamed.replace(at, renamed.find('"', at + 10) - at + 1, " version=\"3.0.0\"");
  }
  size_t id = renamed.find("ID=\"1\"");
  ASSERT_NE(id, std::string::npos);
  renamed.replace(id, 6, "ID=\"3\"");
  Serve("filelists.xml", renamed);
  WriteFile(App("upgrade_state.ini"), TodayState(2));
  auto client = StartClient();
  // The first start installs the list; every later one finds nothing newer and never reaches the daily limit.
  for (int start = 1; start <= 4; ++start) {
    SCOPED_TRACE(start);
    auto updater = StartUpdater();
    EXPECT_EQ(ExitCode(*updater), 0);
  }
  EXPECT_EQ(xvfb_.WindowsMapped(), 0);
  EXPECT_EQ(ReadFile(App("filelists.xml")), renamed);
  EXPECT_EQ(State(), TodayState(0));
  EXPECT_NE(Log().find("文件升级成功！！！"), std::string::npos) << Log();
  EXPECT_EQ(Log().find("ERROR"), std::string::npos) << Log();
  ExpectReleaseInstalled(1);
  EXPECT_FALSE(client->Ended()) << "no file changed, the client keeps running";
}

TEST_F(UpdaterProcessTest, LockFileRemovedBeforeTheClickEndsTheRunWhileTheClientRuns) {
  WriteFile(App("upgrade_state.ini"), TodayState(1));
  auto client = StartClient();
  auto updater = StartUpdater();
  ASSERT_TRUE(WaitForConfirmationPage(*updater)) << Log();

  // Another program may lock a new file at that name now and replace the same files.
  fs::remove(App("ZelUpdater.exe.lock"));
  xvfb_.Click(places_.upgrade);
  EXPECT_EQ(ExitCode(*updater), 0);
  EXPECT_NE(Log().find("] 更新文件失败！，错误原因：升级锁已失效：" + App("ZelUpdater.exe.lock") +
                       ": No such file or directory\r\n"),
            std::string::npos)
      << Log();
  EXPECT_EQ(Log().find("结束进程："), std::string::npos) << "the client was stopped: " << Log();
  EXPECT_FALSE(client->Ended());
  EXPECT_FALSE(fs::exists(App("client.pid"))) << "no second client";
  EXPECT_EQ(State(), TodayState(2));
  ExpectReleaseInstalled(1);
}

TEST_F(UpdaterProcessTest, ListReplacedInUpdateBeforeTheClickEndsTheRunWhileTheClientRuns) {
  WriteFile(App("upgrade_state.ini"), TodayState(1));
  const std::string installed_list = *ReadFile(App("filelists.xml"));
  auto client = StartClient();
  auto updater = StartUpdater();
  ASSERT_TRUE(WaitForConfirmationPage(*updater)) << Log();

  // Another program puts a newer list in its place, one of whose digests differs from the downloaded file's.
  std::string other = server_list_;
  other.replace(other.find("ID=\"2\""), 6, "ID=\"3\"");
  const std::string layout_md5 = WideToUtf8(Md5Hex(release_[1].new_content));
  other.replace(other.find(layout_md5), layout_md5.size(), WideToUtf8(Md5Hex("layout of release 3\n")));
  WriteFile(App("Update/filelists.xml.new"), other);
  fs::rename(App("Update/filelists.xml.new"), App("Update/filelists.xml"));
  xvfb_.Click(places_.upgrade);

  EXPECT_EQ(ExitCode(*updater), 0);
  EXPECT_NE(
      Log().find("] 更新文件失败！，错误原因：服务端文件列表在下载后被改动：" + App("Update/filelists.xml") +
                 " 下载时MD5：" + WideToUtf8(Md5Hex(server_list_)) + " 现在MD5：" + WideToUtf8(Md5Hex(other)) + "\r\n"),
      std::string::npos)
      << Log();
  ExpectClientKeptRunning(*client);
  EXPECT_EQ(State(), TodayState(2));
  ExpectReleaseInstalled(1);
  EXPECT_EQ(ReadFile(App("filelists.xml")), installed_list);

  // The next run installs the server's release with its own list.
  auto next = StartUpdater();
  ASSERT_TRUE(WaitForConfirmationPage(*next)) << Log();
  xvfb_.Click(places_.upgrade);
  EXPECT_EQ(ExitCode(*next), 0);
  ExpectReleaseInstalled(2);
  EXPECT_EQ(ReadFile(App("filelists.xml")), server_list_);
  EXPECT_EQ(State(), TodayState(0));
  EXPECT_TRUE(ClientStartedByUpdater());
}

TEST_F(UpdaterProcessTest, DownloadedFilesGoneFromUpdateBeforeTheClickEndTheRunWhileTheClientRuns) {
  const std::string outside = Native("outside.txt");
  WriteFile(outside, release_[2].new_content);
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string cause;
  } cases[] = {
      {"AllButTheList",
       [this] {
         for (const auto& entry : fs::directory_iterator(App("Update"))) {
           if (entry.path().filename() != "filelists.xml") fs::remove_all(entry.path());
         }
       },
       "升级文件不可用：" + App("Update/bin/report.sh") + ": No such file or directory"},
      {"OneFile", [this] { fs::remove(App("Update/data/notes.txt")); },
       "升级文件不可用：" + App("Update/data/notes.txt") + ": No such file or directory"},
      {"OneFileCutShort", [this] { fs::resize_file(App("Update/data/layout.txt"), 5); },
       "升级文件大小与列表不符：" + App("Update/data/layout.txt") + " 大小：5 列表：" +
           std::to_string(release_[1].new_content.size())},
      {"LinkInAFilesPlace",
       [&] {
         fs::remove(App("Update/data/notes.txt"));
         fs::create_symlink(outside, App("Update/data/notes.txt"));
       },
       "升级文件不是普通文件：" + App("Update/data/notes.txt")},
  };
  auto client = StartClient();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(App("upgrade_state.ini"), TodayState(0));
    fs::remove(App("Logs/ZelUpdater.log"));
    auto updater = StartUpdater();
    ASSERT_TRUE(WaitForConfirmationPage(*updater)) << Log();
    c.arrange();
    xvfb_.Click(places_.upgrade);

    EXPECT_EQ(ExitCode(*updater), 0);
    EXPECT_NE(Log().find("] 更新文件失败！，错误原因：" + c.cause + "\r\n"), std::string::npos) << Log();
    ExpectClientKeptRunning(*client);
    EXPECT_EQ(State(), TodayState(1));
    ExpectReleaseInstalled(1);
  }
  EXPECT_EQ(ReadFile(outside), release_[2].new_content);
}

TEST_F(UpdaterProcessTest, DisplayLostBeforeTheClickEndsAsLaterDoes) {
  WriteFile(App("upgrade_state.ini"), TodayState(1));
  auto client = StartClient();
  auto updater = StartUpdater();
  ASSERT_TRUE(WaitForConfirmationPage(*updater)) << Log();

  xvfb_.Stop();
  EXPECT_EQ(ExitCode(*updater), 0);
  EXPECT_NE(Log().find("] 显示器连接已断开：" + xvfb_.display_name() + "\r\n"), std::string::npos) << Log();
  EXPECT_EQ(State(), TodayState(1));
  ExpectReleaseInstalled(1);
  EXPECT_FALSE(client->Ended());
  EXPECT_FALSE(fs::exists(App("client.pid"))) << "no second client";
}

// Release 2 replaces the running client, whose copy to Backup/ lasts long enough for something to happen meanwhile.
class UpdaterLargeClientTest : public UpdaterProcessTest {
 protected:
  UpdaterLargeClientTest() { large_client_ = true; }

  // Waits until the replacement copies the client away (its journal is written then); whether it did in time.
  bool WaitForTheCopy() const {
    const auto deadline = std::chrono::steady_clock::now() + kPageLimit;
    while (std::chrono::steady_clock::now() < deadline) {
      if (fs::exists(App("Backup/ZelClient.exe"))) return true;
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }

  // What a finished upgrade leaves, however it was interrupted.
  void ExpectUpgradeFinished() {
    ExpectReleaseInstalled(2);
    EXPECT_EQ(ReadFile(App("filelists.xml")), server_list_);
    EXPECT_FALSE(fs::exists(App("upgrade.txn")));
    EXPECT_EQ(State(), TodayState(0));
    EXPECT_NE(Log().find("文件升级成功！！！"), std::string::npos) << Log();
    std::optional<pid_t> restarted = ClientStartedByUpdater();
    ASSERT_TRUE(restarted) << "the client was not started again";
    EXPECT_EQ(ExecutableOf(*restarted), App("ZelClient.exe"));
  }
};

TEST_F(UpdaterLargeClientTest, SecondRunStartedWhileTheFirstReplacesLeavesItsJournalAlone) {
  WriteFile(App("upgrade_state.ini"), TodayState(2));
  auto client = StartClient();
  auto first = StartUpdater();
  ASSERT_TRUE(WaitForConfirmationPage(*first)) << Log();
  xvfb_.Click(places_.upgrade);
  ASSERT_TRUE(WaitForTheCopy()) << Log();
  // The first stays in the middle of its replacement until the second has ended, however slow that one's start.
  ASSERT_EQ(::kill(first->pid(), SIGSTOP), 0);

  // The lock file goes and a second session starts the program with a runtime folder of its own.
  fs::remove(App("ZelUpdater.exe.lock"));
  fs::create_directories(Native("runtime2"));
  ScopedEnvironmentVariable second_session("XDG_RUNTIME_DIR", Native("runtime2"));
  auto second = StartUpdater();
  EXPECT_EQ(ExitCode(*second), -1);
  ASSERT_EQ(::kill(first->pid(), SIGCONT), 0);
  EXPECT_NE(
      Log().find("] 未完成的升级未能全部回退，升级记录 upgrade.txn 保留，跳过升级逻辑，错误原因：升级记录正被另一个"
                 "升级程序使用：" +
                 App("upgrade.txn") + "\r\n"),
      std::string::npos)
      << Log();
  EXPECT_EQ(ExitCode(*first), 0);
  EXPECT_EQ(Log().find("开始回退文件"), std::string::npos) << Log();
  ExpectUpgradeFinished();
}

// What may end the window or its display once "立即升级" was clicked, and when.
struct Interruption {
  const char* name;
  bool display_lost;        // the X server ends (a logout); else the window is closed
  bool during_replacement;  // while the client is copied away; else while it is stopped
};

void PrintTo(const Interruption& interruption, std::ostream* out) { *out << interruption.name; }

class UpdaterInterruptionTest : public UpdaterLargeClientTest, public testing::WithParamInterface<Interruption> {};

TEST_P(UpdaterInterruptionTest, ClickedUpgradeEndsWholeAndIsRecordedBeforeTheProgramEnds) {
  const Interruption& interruption = GetParam();
  WriteFile(App("upgrade_state.ini"), TodayState(2));
  auto client = StartClient();
  auto updater = StartUpdater();
  ASSERT_TRUE(WaitForConfirmationPage(*updater)) << Log();
  xvfb_.Click(places_.upgrade);
  if (interruption.during_replacement) {
    ASSERT_TRUE(WaitForTheCopy()) << Log();
  } else {
    ASSERT_TRUE(client->WaitUntilEnded(kPageLimit)) << Log();
  }
  if (interruption.display_lost) {
    xvfb_.Stop();
  } else {
    xvfb_.CloseWindows();
  }

  EXPECT_EQ(ExitCode(*updater), 0);
  ExpectUpgradeFinished();
  if (interruption.display_lost) {
    EXPECT_NE(Log().find("] 显示器连接已断开：" + xvfb_.display_name() + "\r\n"), std::string::npos) << Log();
  }
}

INSTANTIATE_TEST_SUITE_P(, UpdaterInterruptionTest,
                         testing::Values(Interruption{"WindowClosedWhileTheClientStops", false, false},
                                         Interruption{"WindowClosedWhileTheClientIsCopied", false, true},
                                         Interruption{"DisplayLostWhileTheClientStops", true, false},
                                         Interruption{"DisplayLostWhileTheClientIsCopied", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The program run by a user who owns the program folder but may not write every folder of the installation (the
// tests run as root, which may write anywhere).
class UpdaterOtherUserTest : public UpdaterProcessTest {
 protected:
  UpdaterOtherUserTest() : UpdaterProcessTest(FolderOtherUserReaches()) {}

  void SetUp() override {
    const std::string why_not = WhyNoOtherUser();
    if (!why_not.empty()) GTEST_SKIP() << why_not;
    UpdaterProcessTest::SetUp();
    CopyExecutable(ZEL_CREDENTIALS_CHILD, Native("credentials_child"));
    fs::permissions(root_.path(), fs::perms(0755));
    run_as_ = {Native("credentials_child"), "run-as", std::to_string(kOtherUserId)};
    GiveToOtherUser(Native("runtime"));
  }
};

TEST_F(UpdaterOtherUserTest, FolderThatCannotBeWrittenRefusesTheRunWhileTheClientRuns) {
  GiveToOtherUser(App(""), App("data"));
  auto client = StartClient();
  auto updater = StartUpdater();
  ASSERT_TRUE(WaitForConfirmationPage(*updater)) << Log();

  xvfb_.Click(places_.upgrade);
  EXPECT_EQ(ExitCode(*updater), 0);
  EXPECT_NE(Log().find("] 更新文件失败！，错误原因：目录不可写：" + App("data") + ": Permission denied\r\n"),
            std::string::npos)
      << Log();
  EXPECT_EQ(Log().find("结束进程："), std::string::npos) << "the client was stopped: " << Log();
  EXPECT_FALSE(client->Ended());
  EXPECT_FALSE(fs::exists(App("client.pid"))) << "no second client";
  EXPECT_EQ(State(), TodayState(1));
  ExpectReleaseInstalled(1);
}

// The program without a display or server: what it does before any of that.
class UpdaterProgramTest : public testing::Test {
 protected:
  explicit UpdaterProgramTest(const fs::path& under = fs::temp_directory_path()) : root_(under) {}

  void SetUp() override {
    fs::create_directories(root_.path() / "runtime");
    fs::permissions(root_.path() / "runtime", fs::perms::owner_all);
    CopyExecutable(ZEL_UPDATER_PROGRAM, App("ZelUpdater"));
  }

  std::string App(const std::string& relative) const { return (root_.path() / "app" / relative).string(); }

  // Runs the program (by default the one in "app") with `argument`, its standard output and error into files
  // outside its folder; its exit code, or nothing when it did not end within 10 s.
  std::optional<int> Run(const std::string& argument) { return Run(App("ZelUpdater"), argument); }
  std::optional<int> Run(const std::string& program, const std::string& argument) {
    std::vector<std::string> shell = run_as_;
    shell.insert(shell.end(), {"/bin/sh", "-c", "exec \"$0\" $1 > \"$2\" 2> \"$3\"", program, argument,
                               (root_.path() / "out").string(), (root_.path() / "err").string()});
    ChildProcess run(shell.front(), std::vector<std::string>(shell.begin() + 1, shell.end()));
    std::optional<int> status = run.Wait(10s);
    if (!status || !WIFEXITED(*status)) return std::nullopt;
    return static_cast<signed char>(WEXITSTATUS(*status));
  }
  std::string Out() const { return ReadFile((root_.path() / "out").string()).value_or(""); }
  std::string Err() const { return ReadFile((root_.path() / "err").string()).value_or(""); }
  std::vector<std::string> AppFiles() const {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root_.path() / "app")) {
      files.push_back(fs::relative(entry.path(), root_.path() / "app").string());
    }
    std::sort(files.begin(), files.end());
    return files;
  }

  TempFolder root_;
  ScopedEnvironmentVariable runtime_{"XDG_RUNTIME_DIR", (root_.path() / "runtime").string()};
  // Set by a derived fixture: what runs the program's shell.
  std::vector<std::string> run_as_;
};

// The program run by a user who may change the program folder, though not every file in it.
class UpdaterProgramOtherUserTest : public UpdaterProgramTest {
 protected:
  UpdaterProgramOtherUserTest() : UpdaterProgramTest(FolderOtherUserReaches()) {}

  void SetUp() override {
    const std::string why_not = WhyNoOtherUser();
    if (!why_not.empty()) GTEST_SKIP() << why_not;
    UpdaterProgramTest::SetUp();
    const std::string helper = (root_.path() / "credentials_child").string();
    CopyExecutable(ZEL_CREDENTIALS_CHILD, helper);
    fs::permissions(root_.path(), fs::perms(0755));
    for (const char* output : {"out", "err"}) WriteFile((root_.path() / output).string(), "");
    run_as_ = {helper, "run-as", std::to_string(kOtherUserId)};
  }
  void GiveAllButTheJournal() {
    GiveToOtherUser(root_.path() / "runtime");
    for (const char* output : {"out", "err"}) GiveToOtherUser(root_.path() / output);
    GiveToOtherUser(App(""), App("upgrade.txn"));
  }
};

TEST_F(UpdaterProgramTest, HelpPrintsTheUsageAndCreatesNoFile) {
  EXPECT_EQ(Run("--help"), 0);
  for (const char* option : {"--upgrade-stage verify", "--upgrade-stage replace", "--process-name CLIENT",
                             "--main-process-name CLIENT", "--help"}) {
    EXPECT_NE(Out().find(option), std::string::npos) << option << "\n" << Out();
  }
  EXPECT_EQ(Err(), "");
  EXPECT_EQ(AppFiles(), std::vector<std::string>{"ZelUpdater"});
  EXPECT_TRUE(fs::is_empty(root_.path() / "runtime")) << "not even the lock file";
}

TEST_F(UpdaterProgramTest, UnknownOptionsAndStagesAreNamedOnceAndTheRunGoesOn) {
  // A misspelt key, an option of another program, a stage that does not exist, each twice.
  EXPECT_EQ(Run("--proccess-name ZelClient.exe --bogus --upgrade-stage bogus --bogus --upgrade-stage bogus"), 0);
  const std::string err = Err();
  for (const std::string record :
       {"未知的命令行参数，已忽略：--proccess-name", "未知的命令行参数，已忽略：ZelClient.exe",
        "未知的命令行参数，已忽略：--bogus", "未知的升级阶段（应为 verify 或 replace），已忽略：bogus"}) {
    const std::string line = "] " + record + "\n";
    const size_t first = err.find(line);
    EXPECT_NE(first, std::string::npos) << record << "\n" << err;
    EXPECT_EQ(err.find(line, first + 1), std::string::npos) << "said once: " << record << "\n" << err;
  }
  // The verify stage ran as it would have without them: it found no server's address.
  const std::string log = ReadFile(App("Logs/ZelUpdater.log")).value_or("");
  EXPECT_NE(log.find("] stage=verify, processName=, mainProcessName=\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("] 检查更新失败，跳过升级逻辑"), std::string::npos) << log;
}

TEST_F(UpdaterProgramTest, ProgramFolderWhoseNameIsNotUtf8IsRefusedAndNothingIsCreated) {
  const fs::path folder = root_.path() / "caf\xe9";
  CopyExecutable(ZEL_UPDATER_PROGRAM, (folder / "ZelUpdater").string());
  fs::remove_all(root_.path() / "app");

  EXPECT_EQ(Run((folder / "ZelUpdater").string(), ""), -1);
  const std::string shown = root_.path().string() + "/caf\\xe9/";
  const std::string err = Err();
  EXPECT_NE(err.find("] 程序目录的路径不是有效的UTF-8，拒绝运行：" + shown + "\n"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root_.path())) {
    files.push_back(fs::relative(entry.path(), root_.path()).string());
  }
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"caf\xe9", "caf\xe9/ZelUpdater", "err", "out", "runtime"}));
}

TEST_F(UpdaterProgramTest, SecondInstanceEndsAtOnceSayingThatAnotherHoldsTheLock) {
  // The first instance holds the lock and made the log folder.
  NamedLock first(L"ZelUpdater.exe", Utf8ToWide(App("")));
  ASSERT_EQ(first.TryAcquire(), NamedLock::Result::kAcquired);
  fs::create_directories(App("Logs"));

  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(Run(""), -1);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  const std::string refusal = "] 另一个升级程序正在运行（锁文件：" + WideToUtf8(first.path()) + "），退出";
  EXPECT_NE(Err().find(refusal + "\n"), std::string::npos) << Err();
  std::string log = ReadFile(App("Logs/ZelUpdater.log")).value_or("");
  EXPECT_NE(log.find(refusal + "\r\n"), std::string::npos) << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << "the refusal alone: " << log;
  EXPECT_EQ(AppFiles(), (std::vector<std::string>{"Logs", "Logs/ZelUpdater.log", "ZelUpdater", "ZelUpdater.exe.lock"}));
  EXPECT_TRUE(fs::is_empty(root_.path() / "runtime"));
}

TEST_F(UpdaterProgramTest, LogsLinkIsReplacedByAFolderAndNothingIsWrittenThroughIt) {
  fs::create_directories(root_.path() / "outside");
  fs::create_directory_symlink(root_.path() / "outside", App("Logs"));
  EXPECT_EQ(Run(""), 0);
  EXPECT_TRUE(fs::is_empty(root_.path() / "outside"));
  ASSERT_TRUE(fs::is_directory(fs::symlink_status(App("Logs"))));
  std::string log = ReadFile(App("Logs/ZelUpdater.log")).value_or("");
  EXPECT_NE(log.find("] 日志目录是符号链接，已删除该链接并新建目录：" + App("Logs") + "\r\n"), std::string::npos)
      << log;
}

TEST_F(UpdaterProgramOtherUserTest, JournalThatCannotBeOpenedIsKeptWithTheBackupsAndTheStartEnds) {
  // An interrupted replacement: a.dll is new and its only old copy is in Backup/; the journal is not this user's.
  WriteFile(App("a.dll"), "new a.dll");
  WriteFile(App("Backup/a.dll"), "old a.dll");
  WriteFile(App("upgrade.txn"), App("a.dll") + "|" + App("Backup/a.dll") + "|" + App("Update/a.dll") + "|1\r\n");
  fs::permissions(App("upgrade.txn"), fs::perms(0600));
  GiveAllButTheJournal();

  EXPECT_EQ(Run(""), -1);
  EXPECT_NE(
      Err().find("] 未完成的升级未能全部回退，升级记录 upgrade.txn 保留，跳过升级逻辑，错误原因：读取升级记录失败：" +
                 App("upgrade.txn") + ": Permission denied\n"),
      std::string::npos)
      << Err();
  EXPECT_TRUE(fs::exists(App("upgrade.txn")));
  EXPECT_EQ(ReadFile(App("Backup/a.dll")), "old a.dll");
  EXPECT_EQ(ReadFile(App("a.dll")), "new a.dll");
}

TEST_F(UpdaterProgramTest, LinkAtTheLogsNameIsReplacedNeverWrittenThrough) {
  const std::string document = (root_.path() / "document").string();
  for (bool hard : {false, true}) {
    SCOPED_TRACE(hard ? "hard link" : "symbolic link");
    WriteFile(document, "the user's own");
    fs::create_directories(App("Logs"));
    fs::remove(App("Logs/ZelUpdater.log"));
    if (hard) {
      fs::create_hard_link(document, App("Logs/ZelUpdater.log"));
    } else {
      fs::create_symlink(document, App("Logs/ZelUpdater.log"));
    }
    EXPECT_EQ(Run(""), 0);
    EXPECT_EQ(ReadFile(document), "the user's own");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(App("Logs/ZelUpdater.log"))));
    EXPECT_EQ(fs::hard_link_count(App("Logs/ZelUpdater.log")), 1u);
    std::string log = ReadFile(App("Logs/ZelUpdater.log")).value_or("");
    EXPECT_TRUE(log.starts_with("\xEF\xBB\xBF")) << log;
    EXPECT_NE(log.find("] stage=verify, processName=, mainProcessName=\r\n"), std::string::npos) << log;
  }
}

TEST_F(UpdaterProgramTest, CredentialsInTheServersAddressNeverReachTheLogNorStandardError) {
  // The server's list is newer and names one file, whose archive it does not have; later it fails to list.
  std::atomic<bool> list_fails{false};
  const std::string list = FileListXml("2", {{.md5 = WideToUtf8(Md5Hex("new")), .name = "a.txt", .filesize = 3}});
  LocalHttpServer server;
  server.server().Get("/update/filelists.xml", [&](const httplib::Request&, httplib::Response& response) {
    if (list_fails) response.status = 500;
    response.set_content(list_fails ? "<html>server error</html>" : list, "text/xml");
  });
  server.Start();
  WriteFile(App("filelists.xml"), FileListXml("1", {{.md5 = WideToUtf8(Md5Hex("old")), .name = "a.txt"}}));
  const std::string with_credentials = "http://user:secret@127.0.0.1:" + std::to_string(server.port()) + "/update/";
  const std::string masked = "http://***@127.0.0.1:" + std::to_string(server.port()) + "/update/";
  WriteFile(App("Config/urlconfig.xml"), "<root><common><update>" + with_credentials +
                                             "</update><updatetips>发现新版本</updatetips></common></root>");
  ScopedEnvironmentVariable no_display("DISPLAY", "");
  no_display.Unset();

  EXPECT_EQ(Run(""), 0);
  std::string first_err = Err();
  list_fails = true;
  EXPECT_EQ(Run(""), 0);
  std::string second_err = Err();
  std::string log = ReadFile(App("Logs/ZelUpdater.log")).value_or("");

  for (int attempt = 1; attempt <= 3; ++attempt) {
    EXPECT_NE(log.find("] [下载] 第 " + std::to_string(attempt) + " 次尝试：" + masked + "files/a.txt.zip\r\n"),
              std::string::npos)
        << log;
  }
  const std::string refusal = "] 检查更新失败，跳过升级逻辑，错误原因：下载文件列表失败：" + masked + "filelists.xml: ";
  EXPECT_NE(log.find(refusal), std::string::npos) << log;
  EXPECT_NE(second_err.find(refusal), std::string::npos) << second_err;
  for (const std::string* text : {&log, &first_err, &second_err}) {
    EXPECT_EQ(text->find("secret"), std::string::npos) << *text;
  }
}

TEST_F(UpdaterProgramTest, FifoAtAFileItReadsEndsTheRunPromptlyNamingTheFile) {
  LocalHttpServer server;
  server.server().Get("/update/filelists.xml", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(FileListXml("2", {}), "text/xml");
  });
  server.Start();
  const std::string settings = "<root><common><update>" + server.BaseUrl() +
                               "/update/</update><updatetips>发现新版本</updatetips></common></root>";
  struct Case {
    const char* fifo;
    std::string record;
  } cases[] = {
      {"Config/urlconfig.xml",
       "读取升级配置失败：" + App("Config/urlconfig.xml") + ": urlconfig.xml: not a regular file"},
      {"filelists.xml", "读取文件列表ID失败：" + App("filelists.xml") + ": filelists.xml: not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fifo);
    for (const char* file : {"Config/urlconfig.xml", "filelists.xml"}) fs::remove(App(file));
    WriteFile(App("Config/urlconfig.xml"), settings);
    WriteFile(App("filelists.xml"), FileListXml("1", {}));
    fs::remove(App(c.fifo));
    ASSERT_EQ(::mkfifo(App(c.fifo).c_str(), 0600), 0);

    // Nobody ever writes to the FIFO: a program that opens it for reading waits for good.
    EXPECT_EQ(Run(""), 0);
    EXPECT_NE(Err().find("] 检查更新失败，跳过升级逻辑，错误原因：" + c.record + "\n"), std::string::npos) << Err();
    NamedLock lock(L"ZelUpdater.exe", Utf8ToWide(App("")));
    EXPECT_EQ(lock.TryAcquire(), NamedLock::Result::kAcquired) << "the lock went with the program";
    EXPECT_TRUE(fs::is_fifo(App(c.fifo)));
  }
}

TEST_F(UpdaterProgramTest, FileMadeAgainAfterAFinishedRecoveryIsLeftAlone) {
  // An interrupted replacement had added plugins/new.dll; the start puts it back under Update/.
  WriteFile(App("plugins/new.dll"), "new plugins/new.dll");
  WriteFile(App("upgrade.txn"), App("plugins/new.dll") + "||" + App("Update/plugins/new.dll") + "|1\r\n");
  EXPECT_EQ(Run(""), 0);
  EXPECT_EQ(ReadFile(App("Update/plugins/new.dll")), "new plugins/new.dll");
  EXPECT_FALSE(fs::exists(App("plugins/new.dll")));
  EXPECT_FALSE(fs::exists(App("upgrade.txn"))) << "its work is done";

  WriteFile(App("plugins/new.dll"), "the user's own");
  EXPECT_EQ(Run(""), 0);
  EXPECT_EQ(ReadFile(App("plugins/new.dll")), "the user's own");
}

}  // namespace
}  // namespace zel
