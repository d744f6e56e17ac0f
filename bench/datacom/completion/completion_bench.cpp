// Time per answer of the whole path that answers a request once its body has arrived: the completion caches the
// body (the host's internal store), parses it, runs a real manager's parser (the earnings-scan stock pool),
// packages the response and posts the notification to the host's queue; the host's thread takes the notification
// and the window its package, and the response is freed. Measured against a bare Json::Reader parse of the same
// bodies, as a ratio, at 20, 200 and 2000 pool items; the parse and the manager's parser alone are shown beside
// them. Left out: the network exchange and the transport's threads
// (the completion is called directly), and the store's own thread writing the cached body to disk, which runs
// beside the measured thread.
// Usage: completion_bench [rounds]   (default 9; the best round counts)
#include <json/json.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "datacom/kit/data_com_request.h"
#include "datacom/pools/qv_earn_scan_mgr.h"
#include "host/datamgr/c_data_com_fun.h"
#include "host/datamgr/c_data_mgr.h"
#include "host/datamgr/data_arrival_queue.h"
#include "host/datamgr/host_session.h"
#include "host/datamgr/store_writer.h"
#include "host/environment/c_global_env.h"
#include "tests/support/temp_folder.h"

namespace zel {
namespace {

using StockPoolRequest = DataComRequest<QVEarnScanStockPoolRequest, QVEarnScanStockPoolResponse>;

// A stock-pool answer of `count` items with a calendar of twelve pools, shaped like the feature server's.
std::string MakeBody(int count) {
  std::string body = R"({"code":0,"message":"成功","data":{"total":)" + std::to_string(count) + R"(,"calendar":[)";
  for (int month = 1; month <= 12; ++month) {
    body += (month > 1 ? ",{" : "{") + std::string(R"("poolName":"业绩预增)") + std::to_string(month) + "月\"}";
  }
  body += R"(],"pool":[)";
  for (int i = 0; i < count; ++i) {
    char item[512];
    std::snprintf(item, sizeof(item),
                  R"(%s{"symbol":"%06d","market":"%s","name":"样本股票%d","tipsTime":%lld,"maxRate":%.4f,)"
                  R"("buildUpRate":%.4f,"selectedDay":%d,"selectedPrice":%.2f,"tipsNumber":%d,"lastPx":%.2f})",
                  i ? "," : "", 600000 + i, i % 2 ? "SZ" : "SH", i, 1700000000000LL + i * 86400000LL, i * 0.0137,
                  i * 0.0071, i % 30, 10.0 + i * 0.01, i % 7, 11.0 + i * 0.01);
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
  auto profile = std::make_shared<HostProfile>();
  profile->markets = {{1, "SH", "", {}}, {2, "SZ", "", {}}};
  SetHostProfile(profile);
  ComPtr<CDataMgr> data_mgr(new CDataMgr(nullptr));
  ComPtr<CGlobalEnv> env(new CGlobalEnv());
  env->SetDataMgr(data_mgr.get());
  CGlobalEnv::SetGlobalEnv(env);
  DataArrivalQueue arrivals;
  data_mgr->SetDataArrivalSink(arrivals.Sink());
  size_t received = 0;
  // The host's thread takes the posted notification and the window its package, which frees the response.
  auto take = [&] {
    auto arrival = arrivals.Take();
    if (!arrival) std::abort();
    received += env->TakePackage(arrival->lparam) ? 1 : 0;
  };

  QvRequest source;
  QVEarnScanStockPoolRequest parameters;
  source.parameters = &parameters;
  auto plain = std::make_shared<StockPoolRequest>(&QVEarnScanMgr::ParseStockPool, &source, NotifyPackaged);
  auto cached = std::make_shared<StockPoolRequest>(&QVEarnScanMgr::ParseStockPool, &source, NotifyPackaged);
  cached->cacheMode = CacheInternal;
  cached->cacheKey = L"Bench.data";

  std::printf("%-6s %8s %12s %14s %14s %8s %14s %8s\n", "items", "bytes", "bare parse", "parse+parser", "with cache",
              "ratio", "without cache", "ratio");
  double worst = 0;
  for (int count : {20, 200, 2000}) {
    const std::string body = MakeBody(count);
    const int iterations = std::max(10, 2000000 / static_cast<int>(body.size()));
    auto length = static_cast<uint32_t>(body.size());
    // The three take turns in every round, so that a busy machine slows each of them alike; the best round counts.
    double bare = 1e300, parser_only = 1e300, with_cache = 1e300, without_cache = 1e300;
    for (int round = 0; round < rounds; ++round) {
      bare = std::min(bare, NanosecondsPerOp(iterations, [&body] {
                        Json::Reader reader;
                        Json::Value root;
                        if (!reader.parse(body.data(), body.data() + body.size(), root)) std::abort();
                      }));
      parser_only = std::min(parser_only, NanosecondsPerOp(iterations, [&] {
                               Json::Reader reader;
                               Json::Value root;
                               if (!reader.parse(body.data(), body.data() + body.size(), root)) std::abort();
                               QVEarnScanStockPoolResponse response;
                               auto asked = plain->request;
                               QVEarnScanMgr::ParseStockPool(asked, response, root);
                             }));
      with_cache = std::min(with_cache, NanosecondsPerOp(iterations, [&] {
                              cached->callback(cached, body.data(), length);
                              take();
                            }));
      without_cache = std::min(without_cache, NanosecondsPerOp(iterations, [&] {
                                 plain->callback(plain, body.data(), length);
                                 take();
                               }));
    }
    worst = std::max(worst, with_cache / bare);
    std::printf("%-6d %8zu %9.1f µs %11.1f µs %11.1f µs %7.3f× %11.1f µs %7.3f×\n", count, body.size(), bare / 1000,
                parser_only / 1000, with_cache / 1000, with_cache / bare, without_cache / 1000, without_cache / bare);
  }
  FlushStoreEntries();
  std::string stored;
  bool whole = CDataComFun::GetInternalData(L"Bench.data", stored) && stored == MakeBody(2000);
  std::printf("packages taken: %zu; cached entry whole after the run: %s\n", received, whole ? "yes" : "NO");
  std::printf("with cache, worst ratio %.3f× (target within 1.3×): %s\n", worst, worst <= 1.3 ? "met" : "missed");

  data_mgr->SetDataArrivalSink(nullptr);
  CGlobalEnv::SetGlobalEnv(nullptr);
  SetHostDataFolder({});
  return 0;
}

}  // namespace
}  // namespace zel

int main(int argc, char** argv) { return zel::Run(argc > 1 ? std::max(1, std::atoi(argv[1])) : 9); }
