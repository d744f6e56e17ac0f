// A feature server on 127.0.0.1 standing in for the data component's servers in the demo and in the READMEs'
// examples: answers every interface from a folder of sample answers (sample_folder.h) and writes the address
// table that names it, so that ZelHost beside that table reaches it.
//
//   zel_feature_server --samples DIR [--address-table FILE] [--port N] [--port-file FILE]
//   zel_feature_server --help
#include <httplib.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <string>
#include <system_error>

#include "tools/feature_server/sample_folder.h"

namespace {

constexpr char kUsage[] =
    "usage: zel_feature_server --samples DIR [--address-table FILE] [--port N] [--port-file FILE]\n"
    "       zel_feature_server --help\n";
// How much of a request's query or body the log shows.
constexpr size_t kLoggedBytes = 160;

httplib::Server* g_server = nullptr;

void StopOnSignal(int) {
  if (g_server) g_server->stop();
}

std::string Shortened(const std::string& text) {
  return text.size() <= kLoggedBytes ? text : text.substr(0, kLoggedBytes) + "...";
}

// Written beside its place and renamed over it, so that a host reading it never sees half a table.
bool WriteWhole(const std::filesystem::path& path, const std::string& text, std::string& error) {
  std::error_code failure;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), failure);
  const std::filesystem::path partial = path.string() + ".partial";
  {
    std::ofstream file(partial, std::ios::binary | std::ios::trunc);
    file << text;
    if (!file.flush()) {
      error = "cannot write " + partial.string();
      return false;
    }
  }
  std::filesystem::rename(partial, path, failure);
  if (failure) error = "cannot write " + path.string() + ": " + failure.message();
  return !failure;
}

}  // namespace

int main(int argc, char** argv) {
  std::string samples;
  std::string address_table;
  std::string port_file;
  int port = 0;
  for (int i = 1; i < argc; i += 2) {
    const std::string key = argv[i];
    if (key == "--help" || key == "-h") {
      std::cout << kUsage;
      return 0;
    }
    const bool has_value = i + 1 < argc;
    if (key == "--samples" && has_value) {
      samples = argv[i + 1];
    } else if (key == "--address-table" && has_value) {
      address_table = argv[i + 1];
    } else if (key == "--port" && has_value) {
      port = std::atoi(argv[i + 1]);
    } else if (key == "--port-file" && has_value) {
      port_file = argv[i + 1];
    } else {
      std::cerr << "unexpected argument: " << key << "\n" << kUsage;
      return 2;
    }
  }
  if (samples.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  zel::SampleFolder folder;
  std::string error;
  if (!zel::ReadSampleFolder(samples, folder, error)) {
    std::cerr << error << "\n";
    return 2;
  }

  httplib::Server server;
  std::mutex log_mutex;
  // Read at each request, so that an answer edited while the server runs is served at once.
  auto answer = [&folder](const httplib::Request& request, httplib::Response& response) {
    auto path = zel::AnswerPath(folder.root, request.matches[1], request.matches[2]);
    if (!path) {
      response.status = 404;
      return;
    }
    std::ifstream file(*path, std::ios::binary);
    response.set_content(std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>()),
                         "application/json; charset=utf-8");
  };
  constexpr char kRoute[] = R"(/([^/]+)/([^/]+))";
  server.Get(kRoute, answer);
  server.Post(kRoute, answer);
  server.set_logger([&log_mutex](const httplib::Request& request, const httplib::Response& response) {
    std::string query;
    for (const auto& [key, value] : request.params) query += (query.empty() ? "?" : "&") + key + "=" + value;
    std::lock_guard lock(log_mutex);
    std::cout << request.method << " " << request.path << Shortened(query) << " " << response.status;
    if (!request.body.empty()) std::cout << " body " << Shortened(request.body);
    std::cout << std::endl;
  });

  port = port ? (server.bind_to_port("127.0.0.1", port) ? port : -1) : server.bind_to_any_port("127.0.0.1");
  if (port <= 0) {
    std::cerr << "cannot listen on 127.0.0.1\n";
    return 1;
  }
  const std::string base_url = "http://127.0.0.1:" + std::to_string(port);
  if (!address_table.empty()) {
    if (!WriteWhole(address_table, zel::AddressTableXml(folder, base_url), error)) {
      std::cerr << error << "\n";
      return 1;
    }
    std::cout << "address table: " << address_table << std::endl;
  }
  if (!port_file.empty() && !WriteWhole(port_file, std::to_string(port) + "\n", error)) {
    std::cerr << error << "\n";
    return 1;
  }
  std::cout << "serving " << folder.answers.size() << " sample answers of " << folder.root.string() << " on "
            << base_url << "/" << std::endl;

  g_server = &server;
  std::signal(SIGTERM, StopOnSignal);
  std::signal(SIGINT, StopOnSignal);
  server.listen_after_bind();
  return 0;
}
