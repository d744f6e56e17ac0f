// The whole path that answers a request once its body has arrived, against a bare Json::Reader parse of the same
// body. The whole path: the data manager hands the body to the request's completion, which keeps it in the host's
// internal store under a key of its own (so every answer reaches the disk), parses it, runs a real manager's parser,
// packages the response and posts the notification; the host's thread takes the notification and the window its
// package, which frees the response; last the store's thread writes what was queued. Its CPU time counts whole, the
// store's thread included.
//
// The two sides run alternately, each in a fresh process, pair after pair; each pair gives a ratio of the whole
// path to the bare parse, and the median and spread of those ratios are reported against the goals: 1.3× the time
// of a bare parse for earnings-scan stock pools of 20, 200 and 2000 items; 2× its time and peak memory for a 20 MB
// screener stock pool of 10 million small elements and a 60 MB earnings-scan stock pool.
//
// Usage: completion_bench [--pairs 5]   (at least 1; the large cases need about 4.5 GB of free memory)
#include <json/json.h>
#include <malloc.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/run_figures.h"
#include "datacom/include/qv_earn_scan_records.h"
#include "datacom/include/qv_multi_screen_records.h"
#include "datacom/kit/data_com_request.h"
#include "datacom/kit/data_com_senders.h"
#include "datacom/pools/qv_earn_scan_mgr.h"
#include "datacom/pools/qv_multi_screen_mgr.h"
#include "host/datamgr/c_data_mgr.h"
#include "host/datamgr/data_arrival_queue.h"
#include "host/datamgr/host_session.h"
#include "host/datamgr/store_writer.h"
#include "host/environment/c_global_env.h"
#include "tests/support/hand_over_transport.h"
#include "tests/support/temp_folder.h"

namespace zel {
namespace {

enum class Answer { kEarnScanPool, kScreenerPool };
enum class Side { kBareParse, kWholePath };

struct Case {
  const char* name;
  Answer answer;
  // Pool items, or small elements of the screener's stock list.
  int items;
  double goal;
  bool memory_goal;
  // The size of one item of the response: its items alone take items × this much.
  size_t item_bytes;
};

constexpr size_t kPoolItem = sizeof(QVEarnScanPoolItem);
constexpr size_t kScreenerStock = sizeof(QVMultiScreenStock);
constexpr Case kCases[] = {
    {"earnings-scan pool, 20 items", Answer::kEarnScanPool, 20, 1.3, false, kPoolItem},
    {"earnings-scan pool, 200 items", Answer::kEarnScanPool, 200, 1.3, false, kPoolItem},
    {"earnings-scan pool, 2000 items", Answer::kEarnScanPool, 2000, 1.3, false, kPoolItem},
    {"screener pool, 20 MB, 10 million elements", Answer::kScreenerPool, 10'000'000, 2.0, true, kScreenerStock},
    {"earnings-scan pool, 60 MB, 300000 items", Answer::kEarnScanPool, 300'000, 2.0, true, kPoolItem},
};

// Each process of a small case answers about this many bytes, so that its CPU time is well above the clock's
// grain; a large case answers once.
constexpr size_t kBytesPerProcess = 20'000'000;

// A stock-pool answer of `count` items with a calendar of twelve pools, shaped like the feature server's.
std::string EarnScanPoolBody(int count) {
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
                  i ? "," : "", 600000 + i % 400000, i % 2 ? "SZ" : "SH", i, 1700000000000LL + i * 86400000LL,
                  i * 0.0137, i * 0.0071, i % 30, 10.0 + i * 0.01, i % 7, 11.0 + i * 0.01);
    body += item;
  }
  return body + "]}}";
}

// A screener answer whose stock list holds `count` numbers: each becomes a default stock.
std::string ScreenerPoolBody(int count) {
  std::string body = R"({"code":0,"message":"成功","data":{"total":)" + std::to_string(count) + R"(,"stockList":[)";
  body.reserve(body.size() + 2 * static_cast<size_t>(count) + 4);
  for (int i = 0; i < count; ++i) body += i ? ",0" : "0";
  return body + "]}}";
}

std::string BodyOf(const Case& c) {
  return c.answer == Answer::kEarnScanPool ? EarnScanPoolBody(c.items) : ScreenerPoolBody(c.items);
}

double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// A line of /proc/self/status in bytes ("VmRSS", "VmHWM").
double StatusBytes(const std::string& key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1)) * 1024;
  }
  return 0;
}

struct Measure {
  double cpu_seconds_per_answer = 0;
  // Above the resident size with the body in hand, before the first answer.
  double peak_bytes = 0;
  bool ok = false;
};

// The host's side of one process: data folder, markets, data manager, environment and the window's queue.
class Host {
 public:
  Host() {
    SetHostDataFolder(data_folder_.path());
    auto profile = std::make_shared<HostProfile>();
    profile->markets = {{1, "SH", "", {}}, {2, "SZ", "", {}}};
    SetHostProfile(profile);
    env_->SetDataMgr(data_mgr_.get());
    CGlobalEnv::SetGlobalEnv(env_);
    data_mgr_->SetDataArrivalSink(arrivals_.Sink());
  }
  ~Host() {
    data_mgr_->SetDataArrivalSink(nullptr);
    CGlobalEnv::SetGlobalEnv(nullptr);
    SetHostDataFolder({});
  }

  // The transport answers the next exchange with `body`.
  void AnswerNextWith(std::string body) { next_body_ = std::move(body); }

  // The window's package of the notification just posted.
  ComPtr<IUnknown> TakePackage() {
    auto arrival = arrivals_.Take();
    return arrival ? env_->TakePackage(arrival->lparam) : nullptr;
  }

  size_t StoredEntries() const {
    auto folder = data_folder_.path() / "internal";
    return std::filesystem::exists(folder)
               ? static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}))
               : 0;
  }
  std::string Stored(const std::string& name) const { return data_folder_.Read("internal/" + name); }

 private:
  TempFolder data_folder_;
  std::string next_body_;
  ComPtr<CDataMgr> data_mgr_{new CDataMgr(std::make_unique<HandOverTransport>(&next_body_))};
  ComPtr<CGlobalEnv> env_{new CGlobalEnv()};
  DataArrivalQueue arrivals_;
};

// Sends one request that the transport answers with `body`, kept under a key of its own; true when the window got
// a package with every item.
template <class Req, class Resp, class Items>
class WholePath {
 public:
  using Parser = void (*)(std::shared_ptr<Req>&, Resp&, const Json::Value&);
  WholePath(Host& host, Parser parser, Items items) : host_(host), parser_(parser), items_(items) {}

  bool Answer(std::string body, size_t expected_items) {
    QvRequest source;
    auto request = std::make_shared<DataComRequest<Req, Resp>>(parser_, &source, NotifyMode::NotifyPackaged);
    request->cacheMode = CacheMode::CacheInternal;
    request->cacheKey = L"Bench-" + std::to_wstring(++answers_) + L".data";
    host_.AnswerNextWith(std::move(body));
    CreateGetInterface(std::move(request));
    auto package = host_.TakePackage();
    auto* packaged = dynamic_cast<CPackager<Resp>*>(package.get());
    return packaged && packaged->response.data && items_(*packaged->response.data).size() == expected_items;
  }
  int answers() const { return answers_; }

 private:
  Host& host_;
  Parser parser_;
  Items items_;
  int answers_ = 0;
};

template <class Req, class Resp, class Items>
WholePath<Req, Resp, Items> MakeWholePath(Host& host, void (*parser)(std::shared_ptr<Req>&, Resp&, const Json::Value&),
                                          Items items) {
  return WholePath<Req, Resp, Items>(host, parser, items);
}

// The parse frees its body afterwards, as the whole path's transport does.
bool BareParse(std::string body) {
  Json::Reader reader;
  Json::Value root;
  return reader.parse(body.data(), body.data() + body.size(), root);
}

// One side of one case in this process: a warm-up answer for the small cases, then the measured ones, each with
// a body of its own made beforehand, as a transport hands each answer its own.
template <class Path>
Measure RunSide(const Case& c, Side side, const std::string& body, Host& host, Path& path) {
  const bool large = c.memory_goal;
  const int answers = large ? 1 : static_cast<int>(std::max<size_t>(5, kBytesPerProcess / body.size()));
  auto answer = [&](std::string own) {
    return side == Side::kBareParse ? BareParse(std::move(own)) : path.Answer(std::move(own), c.items);
  };
  Measure measure;
  bool ok = large || answer(body);
  std::vector<std::string> bodies(static_cast<size_t>(answers), body);
  FlushStoreEntries();
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
  const double resident = StatusBytes("VmRSS");
  const double began = CpuSeconds();
  for (std::string& own : bodies) ok = answer(std::move(own)) && ok;
  // The store's thread writes what the answers queued; its CPU time counts with theirs.
  FlushStoreEntries();
  measure.cpu_seconds_per_answer = (CpuSeconds() - began) / answers;
  measure.peak_bytes = StatusBytes("VmHWM") - resident;
  if (side == Side::kWholePath) {
    // Every answer reached the disk whole.
    std::string last = host.Stored("Bench-" + std::to_string(path.answers()) + ".data");
    ok = ok && host.StoredEntries() == static_cast<size_t>(path.answers()) && last == body;
  }
  measure.ok = ok;
  return measure;
}

Measure RunSideHere(const Case& c, Side side) {
  std::string body = BodyOf(c);
  Host host;
  if (c.answer == Answer::kEarnScanPool) {
    auto path = MakeWholePath(
        host, &QVEarnScanMgr::ParseStockPool, [](const QVEarnScanStockPoolInfo& info) -> auto& { return info.pool; });
    return RunSide(c, side, body, host, path);
  }
  auto path = MakeWholePath(
      host, &QVMultiScreenMgr::ParseStockPool,
      [](const QVMultiScreenStockPoolInfo& info) -> auto& { return info.stockList; });
  return RunSide(c, side, body, host, path);
}

// Each side in a process of its own, so that neither inherits the other's heap, threads or peak.
Measure RunSideInChild(const Case& c, Side side) {
  int channel[2];
  if (pipe(channel) != 0) return {};
  std::fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    Measure measure = RunSideHere(c, side);
    bool written = write(channel[1], &measure, sizeof(measure)) == static_cast<ssize_t>(sizeof(measure));
    _exit(written ? 0 : 1);
  }
  close(channel[1]);
  Measure measure;
  bool read_whole = child > 0 && read(channel[0], &measure, sizeof(measure)) == static_cast<ssize_t>(sizeof(measure));
  close(channel[0]);
  int status = 0;
  if (child > 0) waitpid(child, &status, 0);
  if (!read_whole || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  return measure;
}

std::string SizeText(double bytes) {
  char text[32];
  std::snprintf(text, sizeof(text), bytes >= 1e6 ? "%.1f MB" : "%.1f kB", bytes >= 1e6 ? bytes / 1e6 : bytes / 1e3);
  return text;
}

std::string SecondsText(double seconds) {
  char text[32];
  if (seconds >= 1) {
    std::snprintf(text, sizeof(text), "%.2f s", seconds);
  } else if (seconds >= 1e-3) {
    std::snprintf(text, sizeof(text), "%.2f ms", seconds * 1e3);
  } else {
    std::snprintf(text, sizeof(text), "%.1f µs", seconds * 1e6);
  }
  return text;
}

std::string RatioText(const Spread& ratio) {
  char text[64];
  std::snprintf(text, sizeof(text), "%.2f× (%.2f–%.2f)", ratio.median, ratio.low, ratio.high);
  return text;
}

int Run(int pairs) {
  std::printf(
      "completion_bench: %d pairs per case, the bare parse and the whole path alternately, each in a fresh "
      "process\nload average at the start: %s\n\n",
      pairs, LoadAverages().c_str());
  std::printf("%-42s %9s %11s %11s %19s %9s %9s %19s\n", "case", "body", "bare parse", "whole path", "time ratio",
              "bare peak", "path peak", "memory ratio");
  std::vector<std::string> goals;
  bool all_ok = true;
  for (const Case& c : kCases) {
    std::vector<double> bare_times, path_times, time_ratios, bare_peaks, path_peaks, memory_ratios;
    for (int pair = 0; pair < pairs; ++pair) {
      Measure bare = RunSideInChild(c, Side::kBareParse);
      Measure path = RunSideInChild(c, Side::kWholePath);
      if (!bare.ok || !path.ok) {
        std::printf("%-42s failed: the %s gave a wrong answer or its process died\n", c.name,
                    bare.ok ? "whole path" : "bare parse");
        all_ok = false;
        break;
      }
      bare_times.push_back(bare.cpu_seconds_per_answer);
      path_times.push_back(path.cpu_seconds_per_answer);
      time_ratios.push_back(path.cpu_seconds_per_answer / bare.cpu_seconds_per_answer);
      bare_peaks.push_back(bare.peak_bytes);
      path_peaks.push_back(path.peak_bytes);
      memory_ratios.push_back(path.peak_bytes / bare.peak_bytes);
    }
    if (time_ratios.size() != static_cast<size_t>(pairs)) continue;
    Spread time = SpreadOf(time_ratios);
    std::printf("%-42s %9s %11s %11s %19s", c.name, SizeText(static_cast<double>(BodyOf(c).size())).c_str(),
                SecondsText(Median(bare_times)).c_str(), SecondsText(Median(path_times)).c_str(),
                RatioText(time).c_str());
    char goal[256];
    std::snprintf(goal, sizeof(goal), "%s: time within %.1f× of a bare parse: median %s: %s", c.name, c.goal,
                  RatioText(time).c_str(), time.median <= c.goal ? "met" : "missed");
    goals.push_back(goal);
    if (c.memory_goal) {
      Spread memory = SpreadOf(memory_ratios);
      std::printf(" %9s %9s %19s", SizeText(Median(bare_peaks)).c_str(), SizeText(Median(path_peaks)).c_str(),
                  RatioText(memory).c_str());
      std::snprintf(goal, sizeof(goal), "%s: peak memory within %.1f× of a bare parse: median %s: %s", c.name, c.goal,
                    RatioText(memory).c_str(), memory.median <= c.goal ? "met" : "missed");
      goals.push_back(goal);
      std::snprintf(goal, sizeof(goal), "  (the response's items alone, one per element: %d × %zu bytes = %s)", c.items,
                    c.item_bytes, SizeText(static_cast<double>(c.items) * c.item_bytes).c_str());
      goals.push_back(goal);
    }
    std::printf("\n");
    std::fflush(stdout);
  }
  std::printf("\ngoals (median of the ratios, spread from the lowest to the highest pair):\n");
  for (const std::string& goal : goals) std::printf("  %s\n", goal.c_str());
  std::printf(
      "\nTimes are CPU seconds of the whole process per answer (every thread, the store's included, which writes\n"
      "each answer whole to a file of its own before the clock stops). Peaks are the resident memory above what the\n"
      "process held with the body in hand (VmHWM after a reset). Each answer checks that the window got every item\n"
      "and that every answer reached its file whole.\n"
      "Left out: the network exchange and the transport's threads (a stand-in transport hands each request the\n"
      "body made for it beforehand, on the sending thread), the body's own bytes, what a window does with the\n"
      "response beyond taking its package, and the disk's own writing of the files (cache entries are not flushed:\n"
      "one that a power cut empties or loses is read as missing and fetched again).\n"
      "load average at the end: %s\n",
      LoadAverages().c_str());
  return all_ok ? 0 : 1;
}

}  // namespace
}  // namespace zel

int main(int argc, char** argv) {
  constexpr char kUsage[] = "usage: completion_bench [--pairs N]   (5 pairs when left out, 1 at least)\n";
  int pairs = 5;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (argument == "--pairs" && i + 1 < argc) {
      pairs = std::max(1, std::atoi(argv[++i]));
      continue;
    }
    std::fputs(kUsage, stderr);
    return 2;
  }
  return zel::Run(pairs);
}
