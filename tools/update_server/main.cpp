// A static file server on 127.0.0.1 standing in for the update server in the demo: serves a release
// folder (file list and archives) with HEAD, ranges and an "EagleId" request header of its own. Files are
// streamed from disk in pieces, and a HEAD request takes its length from the file's size, so a large archive
// costs neither its size in memory nor a read per size query.
//
//   zel_update_server --root DIR [--port N] [--port-file FILE]
//   zel_update_server --help
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;

constexpr char kUsage[] =
    "usage: zel_update_server --root DIR [--port N] [--port-file FILE]\n"
    "       zel_update_server --help\n";

constexpr std::size_t kPiece = 256 * 1024;
// A real server keeps a connection for many requests; the library's default closes it after 5.
constexpr std::size_t kRequestsPerConnection = 1000;

httplib::Server* g_server = nullptr;

void StopOnSignal(int) {
  if (g_server) g_server->stop();
}

// The file under `root` that a request path names, or an empty path when it names none: no segment may climb
// out of the root, and a NUL would cut the name short.
fs::path ServedFile(const fs::path& root, std::string_view request_path) {
  if (request_path.find('\0') != std::string_view::npos) return {};
  fs::path relative = fs::path(request_path).relative_path();
  for (const fs::path& segment : relative) {
    if (segment == "..") return {};
  }
  fs::path file = root / relative;
  std::error_code error;
  return fs::is_regular_file(file, error) ? file : fs::path();
}

const char* ContentType(const fs::path& file) {
  std::string extension = file.extension().string();
  if (extension == ".zip") return "application/zip";
  if (extension == ".xml") return "text/xml";
  return "application/octet-stream";
}

void ServeFile(const fs::path& root, const httplib::Request& request, httplib::Response& response) {
  fs::path file = ServedFile(root, request.path);
  std::error_code error;
  std::uintmax_t size = file.empty() ? 0 : fs::file_size(file, error);
  auto stream = file.empty() || error ? nullptr : std::make_shared<std::ifstream>(file, std::ios::binary);
  if (!stream || !*stream) {
    response.status = 404;
    return;
  }
  auto piece = std::make_shared<std::string>();
  response.set_content_provider(static_cast<std::size_t>(size), ContentType(file),
                                [stream, piece](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                  piece->resize(std::min(length, kPiece));
                                  stream->clear();
                                  stream->seekg(static_cast<std::streamoff>(offset));
                                  stream->read(piece->data(), static_cast<std::streamsize>(piece->size()));
                                  std::streamsize read = stream->gcount();
                                  return read > 0 && sink.write(piece->data(), static_cast<std::size_t>(read));
                                });
}

// A port number, 0 for any free port.
bool ReadPort(std::string_view text, int& port) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  return error == std::errc() && end == text.data() + text.size() && port >= 0 && port <= 65535;
}

}  // namespace

int main(int argc, char** argv) {
  std::string root;
  std::string port_file;
  int port = 0;
  for (int i = 1; i < argc; i += 2) {
    const std::string_view key = argv[i];
    if (key == "--help" || key == "-h") {
      std::cout << kUsage;
      return 0;
    }
    const bool has_value = i + 1 < argc;
    if (key == "--root" && has_value) {
      root = argv[i + 1];
    } else if (key == "--port" && has_value) {
      if (!ReadPort(argv[i + 1], port)) {
        std::cerr << "not a port: " << argv[i + 1] << "\n" << kUsage;
        return 2;
      }
    } else if (key == "--port-file" && has_value) {
      port_file = argv[i + 1];
    } else {
      std::cerr << "unexpected argument: " << key << "\n" << kUsage;
      return 2;
    }
  }
  if (root.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  std::error_code error;
  if (!fs::is_directory(root, error)) {
    std::cerr << "not a folder: " << root << "\n";
    return 2;
  }

  httplib::Server server;
  server.set_keep_alive_max_count(kRequestsPerConnection);
  // Sends each answer at once, as real servers do: on a kept connection the library's default holds a small answer's
  // body back until the client acknowledges its headers, up to 40 ms later.
  server.set_tcp_nodelay(true);
  server.Get(R"(/.*)", [root = fs::path(root)](const httplib::Request& request, httplib::Response& response) {
    ServeFile(root, request, response);
  });
  std::atomic<unsigned> requests{0};
  server.set_post_routing_handler([&requests](const httplib::Request&, httplib::Response& response) {
    response.set_header("EagleId", "demo-" + std::to_string(++requests));
  });
  server.set_logger([](const httplib::Request& request, const httplib::Response& response) {
    std::cout << request.method << " " << request.path << " " << response.status << std::endl;
  });

  port = port ? (server.bind_to_port("127.0.0.1", port) ? port : -1) : server.bind_to_any_port("127.0.0.1");
  if (port <= 0) {
    std::cerr << "cannot listen on 127.0.0.1\n";
    return 1;
  }
  if (!port_file.empty()) std::ofstream(port_file) << port << "\n";
  std::cout << "serving " << root << " on http://127.0.0.1:" << port << "/" << std::endl;

  g_server = &server;
  std::signal(SIGTERM, StopOnSignal);
  std::signal(SIGINT, StopOnSignal);
  server.listen_after_bind();
  return 0;
}
