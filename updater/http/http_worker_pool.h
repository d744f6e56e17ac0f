// Worker threads that run queued tasks in order of arrival. Post from any thread; the owner stops it.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zel {

class HttpWorkerPool {
 public:
  // One worker per hardware thread, at least one.
  HttpWorkerPool();
  // Stop().
  ~HttpWorkerPool();
  HttpWorkerPool(const HttpWorkerPool&) = delete;
  HttpWorkerPool& operator=(const HttpWorkerPool&) = delete;

  // A task that throws loses its exception, not its worker.
  void Post(std::function<void()> task);
  // Lets the workers finish every queued task, joins them and drops anything posted afterwards.
  void Stop();

  size_t WorkerCount() const { return workers_.size(); }

 private:
  void RunWorker();

  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::deque<std::function<void()>> tasks_;
  std::vector<std::thread> workers_;
};

}  // namespace zel
