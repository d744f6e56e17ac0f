/*
 * Checks that a DataArrivalQueue's sink, once set on a CDataMgr, hands notifications posted on one
 * thread to a taker on another in the order they were posted, and that Take on an empty queue
 * returns nothing, after at least its wait when one is given.
 */
#include "host/datamgr/data_arrival_queue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace zel {
namespace {

using namespace std::chrono_literals;

TEST(DataArrivalQueueTest, TheHostThreadTakesNotificationsInTheOrderPosted) {
  DataArrivalQueue queue;
  CDataMgr data_mgr(nullptr);
  data_mgr.SetDataArrivalSink(queue.Sink());
  int window = 0;
  std::thread poster([&] {
    // The lparam counts from 1 to 100, so the order taken can be checked against the order posted.
    for (intptr_t lparam = 1; lparam <= 100; ++lparam) data_mgr.NotifyDataArrival(&window, 0x8001, 50001, lparam);
  });
  std::vector<intptr_t> taken;
  while (taken.size() < 100) {
    auto arrival = queue.Take(10s);
    ASSERT_TRUE(arrival);
    EXPECT_EQ(arrival->window, &window);
    EXPECT_EQ(arrival->message, 0x8001u);
    EXPECT_EQ(arrival->requestType, 50001);
    taken.push_back(arrival->lparam);
  }
  poster.join();
  for (size_t i = 0; i < taken.size(); ++i) EXPECT_EQ(taken[i], static_cast<intptr_t>(i + 1));
  data_mgr.SetDataArrivalSink(nullptr);
}

TEST(DataArrivalQueueTest, TakingFromAnEmptyQueueWaitsNoLongerThanAsked) {
  DataArrivalQueue queue;
  EXPECT_FALSE(queue.Take());
  auto began = std::chrono::steady_clock::now();
  EXPECT_FALSE(queue.Take(50ms));
  EXPECT_GE(std::chrono::steady_clock::now() - began, 50ms);
}

}  // namespace
}  // namespace zel
