// Time per answer of a typed request's completion (cache, parse, package, notify, and the window taking the
// package) against a bare Json::Reader parse of the same bodies, printed as a ratio. The target is an overhead
// below 1.3× of the bare parse for requests that do not cache; the caching request is shown beside it.
// Usage: completion_bench [rounds]   (default 9; the best round counts)
#include <json/json.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "datacom/kit/data_com_request.h"
#include "host/datamgr/c_data_mgr.h"
#include "host/datamgr/host_session.h"
#include "host/environment/c_global_env.h"
#include "tests/support/temp_folder.h"

namespace zel {
namespace {

struct ListRequest {
  uint32_t pageNo = 1;
  uint32_t pageSize = 20;
};

struct ListResponse {
  std::shared_ptr<ListRequest> request;
  size_t items = 0;
};

using ListDataComRequest = DataComRequest<ListRequest, ListResponse>;

// Only what every parser does first, so that the ratio shows the machinery and not a parser's own work.
void ParseList(std::shared_ptr<ListRequest>& request, ListResponse& response, const Json::Value& root) {
  response.request = request;
  if (root.isObject()) response.items = root["data"]["list"].size();
}

// An answer of `count` stock-list items, shaped like the feature servers' answers.
std::string MakeBody(int count) {
  std::string body = R"({"code":0,"message":"成功","data":{"total":)" + std::to_string(count) + R"(,"list":[)";
  for (int i = 0; i < count; ++i) {
    char item[512];
    std::snprintf(item, sizeof(item),
                  R"(%s{"symbol":"%06d","market":"%s","name":"样本股票%d","tipsTime":%lld,"maxRate":%.4f,)"
                  R"("buildUpRate":%.4f,"selectedDay":%d,"selectedPrice":%.2f,"tipsNumber":%d,)"
                  R"("cuesTitle":"业绩预告超预期，净利润同比增长%d%%","isSelect":%s})",
                  i ? "," : "", 600000 + i, i % 2 ? "SZ" : "SH", i, 1700000000000LL + i * 86400000LL, i * 0.0137,
                  i * 0.0071, i % 30, 10.0 + i * 0.01, i % 7, i % 100, i % 3 ? "true" : "false");
    body += item;
  }
  return body + "]}}";
}

using Clock = std::chrono::steady_clock;

template <class Operation>
double NanosecondsPerOp(int iterations, Operation operation) {
  auto began = Clock::now();
  for (int i = 0; i < iterations; ++i) operation();
  return std::chrono::duration<double, std::nano>(Clock::now() - began).count() / iterations;
}

int Run(int rounds) {
  TempFolder data_folder;
  SetHostDataFolder(data_folder.path());
  ComPtr<CDataMgr> data_mgr(new CDataMgr(nullptr));
  ComPtr<CGlobalEnv> env(new CGlobalEnv());
  env->SetDataMgr(data_mgr.get());
  CGlobalEnv::SetGlobalEnv(env);
  // The window takes its package at once, so every package is freed within the operation measured.
  size_t notified = 0;
  data_mgr->SetDataArrivalSink([&env, &notified](const CDataMgr::DataArrival& arrival) {
    notified += env->TakePackage(arrival.lparam) ? 1 : 0;
  });

  QvRequest source;
  ListRequest parameters;
  source.parameters = &parameters;
  auto plain = std::make_shared<ListDataComRequest>(ParseList, &source, NotifyPackaged);
  auto cached = std::make_shared<ListDataComRequest>(ParseList, &source, NotifyPackaged);
  cached->cacheMode = CacheInternal;
  cached->cacheKey = L"Bench.data";

  std::printf("%-10s %8s %14s %14s %8s %14s %8s\n", "items", "bytes", "bare parse", "completion", "ratio", "with cache",
              "ratio");
  double worst = 0;
  for (int count : {20, 200, 2000}) {
    const std::string body = MakeBody(count);
    const int iterations = std::max(10, 1000000 / static_cast<int>(body.size()));
    auto length = static_cast<uint32_t>(body.size());
    // The three take turns in every round, so that a busy machine slows each of them alike; the best round counts.
    double bare = 1e300, completion = 1e300, with_cache = 1e300;
    for (int round = 0; round < rounds; ++round) {
      bare = std::min(bare, NanosecondsPerOp(iterations, [&body] {
                        Json::Reader reader;
                        Json::Value root;
                        if (!reader.parse(body.data(), body.data() + body.size(), root)) std::abort();
                      }));
      completion =
          std::min(completion, NanosecondsPerOp(iterations, [&] { plain->callback(plain, body.data(), length); }));
      with_cache =
          std::min(with_cache, NanosecondsPerOp(iterations, [&] { cached->callback(cached, body.data(), length); }));
    }
    worst = std::max(worst, completion / bare);
    std::printf("%-10d %8zu %11.1f µs %11.1f µs %7.3f× %11.1f µs %7.3f×\n", count, body.size(), bare / 1000,
                completion / 1000, completion / bare, with_cache / 1000, with_cache / bare);
  }
  std::printf("notifications: %zu\n", notified);
  std::printf("completion without cache, worst ratio %.3f× (target below 1.3×): %s\n", worst,
              worst < 1.3 ? "met" : "missed");

  data_mgr->SetDataArrivalSink(nullptr);
  CGlobalEnv::SetGlobalEnv(nullptr);
  SetHostDataFolder({});
  return 0;
}

}  // namespace
}  // namespace zel

int main(int argc, char** argv) { return zel::Run(argc > 1 ? std::max(1, std::atoi(argv[1])) : 9); }
