/*
 * Implements UpdateFixture: it points the program folder at a temporary folder, resets the shared
 * UpdateSettings, and runs a local HTTP or HTTPS server with one handler for "/update/(.*)". That
 * handler reads the maps and sets the test fills through Serve, Refuse and the other setters, all
 * under mutex_, and picks a reply in a fixed order: files on disk first, then refused paths, then
 * 404 for unknown paths, then the special GET behaviours, then a plain body. Publish zips content
 * in scratch_ and serves the archive bytes under remotepath + name + ".zip". The destructor sets
 * ending_ so that content providers that are still running stop before the server is stopped.
 */
#include "tests/updater/download/update_fixture.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "platform/app/program_folder.h"
#include "platform/text/wide_text.h"
#include "updater/filelist/file_md5.h"
#include "updater/settings/update_settings.h"

namespace zel {

// Digests through GetFileMd5 on a real file, so the value is computed the same way the product
// computes it, then converted to UTF-8.
std::string Md5Of(const std::string& bytes) {
  TempFolder folder;
  return WideToUtf8(GetFileMd5(folder.Write("content", bytes)).value());
}

UpdateFixture::UpdateFixture(LocalHttpServer::Scheme scheme) : server_(scheme), scheme_(scheme) {
  OverrideProgramFolder(program_.Path());
  UpdateSettings::Instance() = UpdateSettings();
  // Runs on server threads. The lock covers only the lookup; content providers run later without
  // it, so each one captures copies or shared pointers rather than references into the maps.
  server_.server().Get(R"(/update/(.*))", [this](const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(mutex_);
    std::string path = request.matches[1];
    // Only GET is counted, so a body-less request for the same path leaves Gets unchanged.
    if (request.method == "GET") ++gets_[path];
    // Each distinct client port counts as one connection, which is what Connections reports.
    client_ports_.insert(request.remote_port);
    // Files on disk take precedence over every other rule and are served even if the path is
    // refused or absent from files_.
    if (auto on_disk = files_on_disk_.find(path); on_disk != files_on_disk_.end()) {
      if (!eagle_id_.empty()) response.set_header("EagleId", eagle_id_);
      auto file = std::make_shared<std::ifstream>(on_disk->second, std::ios::binary);
      // Shared so that the stream and the 1 MiB buffer live as long as any copy of the provider.
      auto piece = std::make_shared<std::vector<char>>(1 << 20);
      response.set_content_provider(
          std::filesystem::file_size(on_disk->second), "application/octet-stream",
          [this, file, piece](size_t offset, size_t length, httplib::DataSink& sink) {
            // Each call seeks to the requested offset and sends at most 1 MiB. Returning false
            // when ending, when nothing was read, or when the write failed ends the transfer.
            file->seekg(static_cast<std::streamoff>(offset));
            file->read(piece->data(), static_cast<std::streamsize>(std::min(length, piece->size())));
            return !ending_ && file->gcount() > 0 && sink.write(piece->data(), static_cast<size_t>(file->gcount()));
          });
      return;
    }
    auto found = files_.find(path);
    // A refused path answers with its status even when files_ also holds it.
    if (auto refused = refused_.find(path); refused != refused_.end()) {
      response.status = refused->second;
      response.set_content("<html>server error</html>\n", "text/html");
      return;
    }
    if (found == files_.end()) {
      response.status = 404;
      response.set_content("<html><body>404 Not Found</body></html>", "text/html");
      return;
    }
    if (!eagle_id_.empty()) response.set_header("EagleId", eagle_id_);
    // Only GET fails. A body-less request falls through to the plain reply below and so gets the
    // length; the error body is 2 << 20 bytes, which is 2 MiB.
    if (request.method == "GET" && failing_downloads_.count(path)) {
      response.status = 404;
      response.set_content(std::string(2 << 20, 'e'), "text/html");
      return;
    }
    if (request.method == "GET" && silent_.count(path)) {
      // Announces the real size, but the provider writes nothing. It polls every 10 ms until the
      // fixture ends or 20 s pass.
      response.set_content_provider(found->second.size(), "application/octet-stream",
                                    [this](size_t, size_t, httplib::DataSink&) {
                                      auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                                      while (!ending_ && std::chrono::steady_clock::now() < deadline) {
                                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                                      }
                                      return false;
                                    });
      return;
    }
    if (request.method == "GET" && trickling_.count(path)) {
      response.set_content_provider(
          found->second.size(), "application/octet-stream",
          [this, bytes = found->second](size_t offset, size_t, httplib::DataSink& sink) {
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            // Ten bytes every 100 ms, which is 100 bytes a second, sent from a copy of the content
            // taken when the request came in.
            for (; offset < bytes.size() && !ending_ && std::chrono::steady_clock::now() < deadline; offset += 10) {
              if (!sink.write(bytes.data() + offset, std::min<size_t>(10, bytes.size() - offset))) return false;
              std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            return false;
          });
      return;
    }
    if (request.method == "GET" && without_length_.count(path)) {
      // No length is announced: each call sends up to 1000 bytes from the offset already written,
      // and signals done once all are sent.
      response.set_chunked_content_provider(
          "application/octet-stream", [bytes = found->second](size_t offset, httplib::DataSink& sink) {
            if (offset < bytes.size()) {
              sink.write(bytes.data() + offset, std::min<size_t>(1000, bytes.size() - offset));
            } else {
              sink.done();
            }
            return true;
          });
      return;
    }
    // Every path not handled above ends here, including body-less requests for trickling, silent
    // or chunked paths.
    response.set_content(found->second, "application/octet-stream");
  });
  // As a real server does; the library's default closes a connection after 5 requests.
  server_.server().set_keep_alive_max_count(1000);
  server_.Start();
  WriteSettings(BaseUrl());
}

UpdateFixture::~UpdateFixture() {
  // The server's handlers use the members declared after it: let them end first.
  ending_ = true;
  server_.Stop();
  // Clears the global state so the next test starts from defaults.
  UpdateSettings::Instance() = UpdateSettings();
  OverrideProgramFolder(L"");
}

void UpdateFixture::WriteSettings(const std::string& update, const std::string& tips) {
  program_.Write("Config/urlconfig.xml",
                 "<root><common><update>" + update + "</update><updatetips>" + tips + "</updatetips></common></root>");
  // Replaces the shared settings object with a fresh one, so none built before the file was
  // rewritten stays in use.
  UpdateSettings::Instance() = UpdateSettings();
}

void UpdateFixture::WriteLocalList(const std::string& id, const std::vector<ListEntry>& entries) {
  program_.Write("filelists.xml", FileListXml(id, entries));
}

void UpdateFixture::PublishList(const std::string& id, const std::vector<ListEntry>& entries) {
  Serve("filelists.xml", FileListXml(id, entries));
}

// Only the name, local path, MD5 and size are set; remotepath keeps its default.
ListEntry UpdateFixture::EntryOf(const std::string& name, const std::string& content, const std::string& localpath) {
  ListEntry entry;
  entry.name = name;
  entry.localpath = localpath;
  entry.md5 = Md5Of(content);
  entry.filesize = static_cast<std::int64_t>(content.size());
  return entry;
}

ListEntry UpdateFixture::Publish(const std::string& name, const std::string& content, const std::string& localpath) {
  ListEntry entry = EntryOf(name, content, localpath);
  // The counter gives each archive its own name in scratch_, for example archive0 and then
  // archive1.
  std::string archive = (scratch_.path() / ("archive" + std::to_string(archives_++))).string();
  WriteZip(archive, {{name, content}});
  // The zip size is that of the archive actually written, so it matches what the server sends.
  entry.zipsize = static_cast<std::int64_t>(std::filesystem::file_size(archive));
  std::string remote = entry.remotepath;
  // Backslashes become slashes for the URL; for example, "a\b\" becomes "a/b/".
  std::replace(remote.begin(), remote.end(), '\\', '/');
  Serve(remote + name + ".zip", scratch_.Read(std::filesystem::path(archive).filename().string()));
  return entry;
}

// Every setter locks because the handler reads these maps on server threads.
void UpdateFixture::Serve(const std::string& path, std::string bytes) {
  std::lock_guard lock(mutex_);
  files_[path] = std::move(bytes);
}

void UpdateFixture::ServeFile(const std::string& path, const std::string& file) {
  std::lock_guard lock(mutex_);
  files_on_disk_[path] = file;
}

void UpdateFixture::ServeWithoutLength(const std::string& path) {
  std::lock_guard lock(mutex_);
  without_length_.insert(path);
}

void UpdateFixture::ServeTrickling(const std::string& path) {
  std::lock_guard lock(mutex_);
  trickling_.insert(path);
}

void UpdateFixture::ServeErrorOnDownload(const std::string& path) {
  std::lock_guard lock(mutex_);
  failing_downloads_.insert(path);
}

void UpdateFixture::ServeSilently(const std::string& path) {
  std::lock_guard lock(mutex_);
  silent_.insert(path);
}

// Only files_ is changed; a file on disk under the same path is still served.
void UpdateFixture::Unserve(const std::string& path) {
  std::lock_guard lock(mutex_);
  files_.erase(path);
}

void UpdateFixture::Refuse(const std::string& path, int status) {
  std::lock_guard lock(mutex_);
  refused_[path] = status;
}

// operator[] records an unseen path with 0.
int UpdateFixture::Gets(const std::string& path) {
  std::lock_guard lock(mutex_);
  return gets_[path];
}

std::size_t UpdateFixture::Connections() {
  std::lock_guard lock(mutex_);
  return client_ports_.size();
}

std::unique_ptr<Downloader> UpdateFixture::MakeDownloader() const {
  auto downloader = std::make_unique<Downloader>();
  downloader->httpOptions().lowSpeedWindowSeconds = kStallWindowSeconds;
  downloader->httpOptions().averageRateWindowSeconds = kAverageRateWindowSeconds;
  // Only the HTTPS server needs its CA file trusted.
  if (scheme_ == LocalHttpServer::Scheme::kHttps) downloader->httpOptions().caFile = server_.CaCertPath();
  return downloader;
}

}  // namespace zel
