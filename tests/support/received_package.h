// What a window finds when the data it asked for arrives: the one notification posted for it and the response in
// the package it names. Called on the test's thread; reports mismatches as test failures.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "datacom/include/c_packager.h"
#include "host/datamgr/data_arrival_queue.h"
#include "host/environment/c_global_env.h"
#include "platform/com/com_ptr.h"

namespace zel {

// Takes the one notification (waiting up to five seconds) and its package from `env`; expects `window` and
// `request_type` on it, no second notification, and a package of `Resp`. A default response when any is missing.
template <class Resp>
Resp TakeOnePackagedResponse(DataArrivalQueue& arrivals, CGlobalEnv& env, const void* window, int32_t request_type) {
  auto arrival = arrivals.Take(std::chrono::seconds(5));
  EXPECT_TRUE(arrival);
  EXPECT_FALSE(arrivals.Take()) << "a second notification";
  if (!arrival) return Resp();
  EXPECT_EQ(arrival->window, window);
  EXPECT_EQ(arrival->requestType, request_type);
  ComPtr<IUnknown> package = env.TakePackage(arrival->lparam);
  auto* packager = dynamic_cast<CPackager<Resp>*>(package.get());
  EXPECT_NE(packager, nullptr);
  return packager ? packager->response : Resp();
}

}  // namespace zel
