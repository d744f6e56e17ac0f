/*
 * Serves every GET and POST with a handler that counts its arrival, wakes any waiter, and then
 * blocks on the shared condition variable until Release or 20 s.
 */
#include "tests/support/hanging_http_server.h"

namespace zel {

namespace {

constexpr auto kLongestHang = std::chrono::seconds(20);

}  // namespace

HangingHttpServer::HangingHttpServer() {
  auto hang = [this](const httplib::Request&, httplib::Response& response) {
    std::unique_lock lock(mutex_);
    ++arrived_;
    changed_.notify_all();
    // The same condition variable wakes both arrival waiters and hanging handlers, so every change
    // uses notify_all.
    changed_.wait_for(lock, kLongestHang, [this] { return released_; });
    response.set_content("late", "text/plain");
  };
  server_.server().Get(".*", hang);
  server_.server().Post(".*", hang);
  server_.Start();
}

HangingHttpServer::~HangingHttpServer() {
  // Releasing first lets the blocked handlers return, so Stop's join does not wait out the 20 s.
  Release();
  server_.Stop();
}

void HangingHttpServer::Release() {
  std::lock_guard lock(mutex_);
  released_ = true;
  changed_.notify_all();
}

int HangingHttpServer::Arrived() {
  std::lock_guard lock(mutex_);
  return arrived_;
}

bool HangingHttpServer::WaitForArrivals(int count, std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return arrived_ >= count; });
}

}  // namespace zel
