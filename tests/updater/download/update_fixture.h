// A program folder and an update server on 127.0.0.1 for tests of the version check and the download:
// the server publishes file lists and zip archives that the test builds. One test thread.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/file_list_xml.h"
#include "tests/support/local_http_server.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/zip_writer.h"
#include "updater/download/downloader.h"

namespace zel {

std::string Md5Of(const std::string& bytes);

// Whether a version check found a newer list; a failed one finds none.
inline bool FoundNewer(const StatusOr<bool>& newer) { return newer.ok() && *newer; }

class UpdateFixture : public ::testing::Test {
 protected:
  explicit UpdateFixture(LocalHttpServer::Scheme scheme = LocalHttpServer::Scheme::kHttp);
  ~UpdateFixture() override;

  // "Config/urlconfig.xml" with the server's base address and a download tip.
  void WriteSettings(const std::string& update, const std::string& tips = "发现新版本");
  void WriteLocalList(const std::string& id, const std::vector<ListEntry>& entries);
  void PublishList(const std::string& id, const std::vector<ListEntry>& entries);
  // The entry of a file holding `content`: its MD5 and size, nothing published.
  static ListEntry EntryOf(const std::string& name, const std::string& content, const std::string& localpath = "\\");
  // Publishes `content` zipped as remotepath + name + ".zip" and returns its entry with MD5 and sizes.
  ListEntry Publish(const std::string& name, const std::string& content, const std::string& localpath = "\\");
  // Serves `bytes` as they are under "/update/" + `path`.
  void Serve(const std::string& path, std::string bytes);
  // Serves the file `file` under "/update/" + `path`, read from the disk as it goes out.
  void ServeFile(const std::string& path, const std::string& file);
  // Sends `path` in chunks without a length from now on; its body-less request still gets one.
  void ServeWithoutLength(const std::string& path);
  // Sends `path` at 100 bytes a second from now on (for at most 20 s, or until the fixture ends); its body-less
  // request announces the whole length.
  void ServeTrickling(const std::string& path);
  // From now on the body-less request for `path` announces its length, and the download answers 404 with a body
  // of 2 MB.
  void ServeErrorOnDownload(const std::string& path);
  // From now on the download of `path` sends its headers and then nothing (for at most 20 s, or until the
  // fixture ends).
  void ServeSilently(const std::string& path);
  // Answers 404 for "/update/" + `path` from now on.
  void Unserve(const std::string& path);
  // Answers `status` with a short error page for "/update/" + `path` from now on.
  void Refuse(const std::string& path, int status);
  // GET requests seen for "/update/" + `path`.
  int Gets(const std::string& path);
  // Connections that requests came in on (by the client's port).
  std::size_t Connections();
  // A Downloader that trusts the test server and gives a transfer up when it stays silent for kStallWindowSeconds,
  // or below 1 KiB/s on average over kAverageRateWindowSeconds (longer, so that silence meets its own rule first).
  std::unique_ptr<Downloader> MakeDownloader() const;
  static constexpr int kStallWindowSeconds = 2;
  static constexpr int kAverageRateWindowSeconds = 3;

  std::string BaseUrl() const { return server_.BaseUrl() + "/update/"; }
  std::wstring ProgramPath(std::string_view relative) const { return program_.Path(relative); }

  TempFolder program_;
  TempFolder scratch_;
  LocalHttpServer server_;
  LogCapture log_;
  std::string eagle_id_ = "a0e4c7d31";

 private:
  LocalHttpServer::Scheme scheme_;
  std::mutex mutex_;
  std::map<std::string, std::string> files_;
  std::map<std::string, std::string> files_on_disk_;
  std::map<std::string, int> gets_;
  std::set<int> client_ports_;
  std::set<std::string> without_length_;
  std::set<std::string> trickling_;
  std::set<std::string> failing_downloads_;
  std::set<std::string> silent_;
  std::map<std::string, int> refused_;
  std::atomic<bool> ending_{false};
  int archives_ = 0;
};

}  // namespace zel
