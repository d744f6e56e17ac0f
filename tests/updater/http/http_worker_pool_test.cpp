/*
 * Checks that HttpWorkerPool starts one worker per hardware thread (at least one), finishes every
 * queued task before Stop returns even when tasks throw, and runs nothing posted after Stop.
 */
#include "updater/http/http_worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace zel {
namespace {

TEST(HttpWorkerPoolTest, StopFinishesQueuedTasksAndSurvivesThrowingOnes) {
  std::atomic<int> done{0};
  HttpWorkerPool pool;
  EXPECT_EQ(pool.WorkerCount(), std::max(1u, std::thread::hardware_concurrency()));
  for (int i = 0; i < 100; ++i) {
    pool.Post([&done, i] {
      if (i % 10 == 0) throw std::runtime_error("task failure");
      ++done;
    });
  }
  pool.Stop();
  // Tasks 0, 10, …, 90 throw before counting, so 10 of the 100 are lost and 90 increments remain.
  EXPECT_EQ(done.load(), 90);
  pool.Post([&done] { ++done; });
  pool.Stop();
  EXPECT_EQ(done.load(), 90);
}

}  // namespace
}  // namespace zel
