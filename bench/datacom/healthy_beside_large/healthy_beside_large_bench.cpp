// How long a healthy request waits, once its server has answered, for its window to hear of it while a 20 MB answer
// of another request type is parsed beside it: the real ZelHost with the built data component, against a local
// server whose healthy answer (the earnings-scan index) goes out 1 s after its request came, and the large answer
// (a 20 MB earnings-scan stock pool of about 100,000 items) at once. The baseline is the healthy request alone, the
// same run without the large answer. The two sides run alternately, each a fresh ZelHost, pair after pair; the median
// and spread of the delays are reported against the goal: delivered within 2 s of its answer.
//
// Usage: healthy_beside_large_bench [pairs] [--host ZELHOST] [--plugin LIBZELDATACOM]   (default and least 5 pairs)
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/support/run_figures.h"
#include "tests/support/local_http_server.h"
#include "tests/support/temp_folder.h"

namespace zel {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kHealthyAnswerAfter = std::chrono::seconds(1);
constexpr double kGoalSeconds = 2.0;

struct Case {
  const char* name;
  // The request type of the large answer.
  const char* request;
};

constexpr Case kCases[] = {
    {"beside a 20 MB stock pool of 100,000 items", "50005"},
};

// An earnings-scan stock pool of about `bytes`, shaped like the feature server's.
std::string StockPoolBody(size_t bytes) {
  std::string body = R"({"code":0,"message":"成功","data":{"total":0,"calendar":[],"pool":[)";
  for (int i = 0; body.size() < bytes; ++i) {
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

double SecondsSince(Clock::time_point start, Clock::time_point end) {
  return std::chrono::duration<double>(end - start).count();
}

struct Delays {
  bool ok = false;
  // From the healthy answer leaving the server to its notification's line, and from the start to the large one's.
  double healthy = 0;
  double large = 0;
  // Why a run failed: its exit status and what it wrote on standard error.
  std::string failure;
};

// The server, the address table and a copy of ZelHost beside it.
class Bench {
 public:
  Bench(const std::string& host, const std::string& plugin) : plugin_(plugin) {
    server_.server().Get("/earnscan/stockPool", [this](const httplib::Request&, httplib::Response& response) {
      // A type that the server does not compress, so that the answer leaves it at once.
      response.set_content(pool_, "application/octet-stream");
    });
    server_.server().Get("/earnscan/index", [this](const httplib::Request&, httplib::Response& response) {
      std::this_thread::sleep_for(kHealthyAnswerAfter);
      {
        std::lock_guard lock(mutex_);
        healthy_answered_ = Clock::now();
      }
      response.set_content(R"({"code":0,"data":{}})", "application/json");
    });
    server_.Start();
    const std::string base = server_.BaseUrl();
    folder_.Write("Config/urlcom.xml", "<root><earnscan><index>" + base + "/earnscan/index</index><stockPool>" + base +
                                           "/earnscan/stockPool</stockPool></earnscan></root>");
    std::filesystem::copy_file(host, folder_.path() / "ZelHost");
  }

  std::string BodySize() const {
    char text[64];
    std::snprintf(text, sizeof(text), "stock pool %.1f MB", static_cast<double>(pool_.size()) / 1e6);
    return text;
  }

  // One ZelHost run: the healthy request alone, or beside `large`.
  Delays Run(const Case* large) {
    {
      std::lock_guard lock(mutex_);
      healthy_answered_.reset();
    }
    std::string command = "true | env -u DISPLAY " + (folder_.path() / "ZelHost").string() + " ";
    if (large) command += "--request " + std::string(large->request) + " ";
    command += "--request 50002 " + plugin_ + " 2>" + (folder_.path() / "errors").string();
    const Clock::time_point start = Clock::now();
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {};
    Delays delays;
    std::optional<Clock::time_point> healthy_heard;
    std::optional<Clock::time_point> large_heard;
    char line[4096];
    while (std::fgets(line, sizeof(line), pipe)) {
      std::string_view text(line);
      if (text.starts_with("notification: type 50002")) healthy_heard = Clock::now();
      if (large && text.starts_with("notification: type " + std::string(large->request))) large_heard = Clock::now();
    }
    const int status = pclose(pipe);
    std::lock_guard lock(mutex_);
    if (status != 0 || !healthy_heard || !healthy_answered_ || (large && !large_heard)) {
      delays.failure = "status " + std::to_string(status) + ", " + folder_.Read("errors");
      return delays;
    }
    delays.ok = true;
    delays.healthy = SecondsSince(*healthy_answered_, *healthy_heard);
    if (large) delays.large = SecondsSince(start, *large_heard);
    return delays;
  }

 private:
  const std::string pool_ = StockPoolBody(20'000'000);
  std::string plugin_;
  TempFolder folder_;
  std::mutex mutex_;
  std::optional<Clock::time_point> healthy_answered_;
  LocalHttpServer server_;
};

std::string SpreadText(const Spread& spread) {
  char text[64];
  std::snprintf(text, sizeof(text), "%.3f s (%.3f–%.3f)", spread.median, spread.low, spread.high);
  return text;
}

int Main(int pairs, const std::string& host, const std::string& plugin) {
  Bench bench(host, plugin);
  std::printf(
      "healthy_beside_large_bench: %d pairs per case, the healthy request alone and beside the large answer "
      "alternately, each a fresh ZelHost\nlarge answer: %s\nload average at the start: %s\n\n",
      pairs, bench.BodySize().c_str(), LoadAverages().c_str());
  bool all_ok = true;
  std::vector<std::string> goals;
  for (const Case& c : kCases) {
    std::vector<double> alone, beside, large;
    for (int pair = 0; pair < pairs; ++pair) {
      Delays baseline = bench.Run(nullptr);
      Delays measured = bench.Run(&c);
      if (!baseline.ok || !measured.ok) {
        std::printf("%s: failed: a run ended with an error or without both notifications: %s\n", c.name,
                    (baseline.ok ? measured : baseline).failure.c_str());
        all_ok = false;
        break;
      }
      alone.push_back(baseline.healthy);
      beside.push_back(measured.healthy);
      large.push_back(measured.large);
    }
    if (beside.size() != static_cast<size_t>(pairs)) continue;
    const Spread delay = SpreadOf(beside);
    std::printf(
        "%s:\n  healthy request's delay alone:  %s\n  healthy request's delay beside: %s\n"
        "  large answer heard after:       %s from the start\n",
        c.name, SpreadText(SpreadOf(alone)).c_str(), SpreadText(delay).c_str(), SpreadText(SpreadOf(large)).c_str());
    std::fflush(stdout);
    goals.push_back(std::string(c.name) + ": delivered within 2 s of its answer: median " + SpreadText(delay) + ": " +
                    (delay.median <= kGoalSeconds ? "met" : "missed"));
  }
  std::printf("\ngoals (median, spread from the lowest to the highest run):\n");
  for (const std::string& goal : goals) std::printf("  %s\n", goal.c_str());
  std::printf(
      "\nA delay runs from the moment the server's handler hands over the healthy answer to the moment ZelHost's\n"
      "line for its notification reaches this program through a pipe.\n"
      "Left out: the time the server takes to put the answer on the wire, and what a window does with the response\n"
      "beyond taking its package; the large answer is parsed and kept by the data component as in use.\n"
      "load average at the end: %s\n",
      LoadAverages().c_str());
  return all_ok ? 0 : 1;
}

}  // namespace
}  // namespace zel

int main(int argc, char** argv) {
  int pairs = 5;
  std::string host = ZEL_HOST_PROGRAM;
  std::string plugin = ZEL_DATACOM_PLUGIN;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (argument == "--host" && i + 1 < argc) {
      host = argv[++i];
    } else if (argument == "--plugin" && i + 1 < argc) {
      plugin = argv[++i];
    } else {
      pairs = std::max(5, std::atoi(argv[i]));
    }
  }
  return zel::Main(pairs, host, plugin);
}
