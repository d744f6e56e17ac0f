/*
 * A fixed set of threads, started in the constructor, take tasks from one mutex-guarded queue
 * front first; Post appends a task and wakes one worker, and Stop sets the stop flag, wakes every
 * worker and joins them.
 */
#include "updater/http/http_worker_pool.h"

#include <algorithm>

namespace zel {

HttpWorkerPool::HttpWorkerPool() {
  // hardware_concurrency returns 0 when the count is unknown; the max turns that into a single
  // worker.
  unsigned count = std::max(1u, std::thread::hardware_concurrency());
  workers_.reserve(count);
  for (unsigned i = 0; i < count; ++i) workers_.emplace_back([this] { RunWorker(); });
}

HttpWorkerPool::~HttpWorkerPool() { Stop(); }

void HttpWorkerPool::Post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void HttpWorkerPool::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& worker : workers_) {
    if (worker.joinable()) worker.join();
  }
  // Every worker has been joined here, so this clears only tasks posted after the last worker
  // left, which would otherwise never run.
  std::lock_guard lock(mutex_);
  tasks_.clear();
}

void HttpWorkerPool::RunWorker() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      // A worker woken by Stop while tasks remain takes the next task instead of leaving, so it
      // quits only once the queue is empty.
      if (stopping_ && tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    try {
      task();
    } catch (...) {
      // The task's failure is its own; the worker goes on with the next one.
    }
  }
}

}  // namespace zel
