// A real HTTP or HTTPS server on 127.0.0.1 for tests. Register handlers on server(), then Start();
// the server listens on its own thread on a free port until destroyed.
#pragma once

#include <httplib.h>

#include <memory>
#include <string>
#include <thread>

#include "tests/support/temp_folder.h"

namespace zel {

class LocalHttpServer {
 public:
  enum class Scheme { kHttp, kHttps };

  // HTTPS makes a fresh self-signed certificate for 127.0.0.1 (CaCertPath() lets clients trust it).
  explicit LocalHttpServer(Scheme scheme = Scheme::kHttp);
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  httplib::Server& server() { return *server_; }
  void Start();
  void Stop();

  int port() const { return port_; }
  // "http://127.0.0.1:PORT" or "https://127.0.0.1:PORT", without a trailing slash.
  std::string BaseUrl() const;
  // PEM file of the certificate (HTTPS only).
  std::string CaCertPath() const;

 private:
  Scheme scheme_;
  TempFolder folder_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace zel
