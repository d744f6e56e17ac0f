// A static file server on 127.0.0.1 standing in for the update server in the demo: serves a release
// folder (file list and archives) with HEAD, ranges and an "EagleId" request header of its own.
//
//   zel_update_server --root DIR [--port N] [--port-file FILE]
#include <httplib.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

namespace {

httplib::Server* g_server = nullptr;

void StopOnSignal(int) {
  if (g_server) g_server->stop();
}

}  // namespace

int main(int argc, char** argv) {
  std::string root;
  std::string port_file;
  int port = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string key = argv[i];
    if (key == "--root") root = argv[i + 1];
    if (key == "--port") port = std::stoi(argv[i + 1]);
    if (key == "--port-file") port_file = argv[i + 1];
  }
  if (root.empty()) {
    std::cerr << "usage: zel_update_server --root DIR [--port N] [--port-file FILE]\n";
    return 2;
  }

  httplib::Server server;
  if (!server.set_mount_point("/", root)) {
    std::cerr << "not a folder: " << root << "\n";
    return 2;
  }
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
