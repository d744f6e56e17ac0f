// A server on 127.0.0.1 whose every answer hangs until the test releases it (or 20 s pass, so that no test waits
// for ever): the peer that a transport must not wait for. Handlers run on the server's threads; the rest on the
// test's thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "tests/support/local_http_server.h"

namespace zel {

class HangingHttpServer {
 public:
  HangingHttpServer();
  // Releases what still hangs, then stops the server.
  ~HangingHttpServer();
  HangingHttpServer(const HangingHttpServer&) = delete;
  HangingHttpServer& operator=(const HangingHttpServer&) = delete;

  // Any path; the answer, once released, is "late".
  std::string BaseUrl() const { return server_.BaseUrl(); }
  // From now on every answer goes out at once.
  void Release();
  // How many requests reached the server.
  int Arrived();
  // Waits up to `limit` until `count` requests have reached the server; whether they did.
  bool WaitForArrivals(int count, std::chrono::milliseconds limit);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool released_ = false;
  int arrived_ = 0;
  // Last, so that it stops (waiting for its handlers) before the state they use goes.
  LocalHttpServer server_;
};

}  // namespace zel
