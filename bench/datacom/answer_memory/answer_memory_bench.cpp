// Peak memory of the real ZelHost answering a screener stock pool (50016) and a strategy's holdings (50035) whose
// lists hold 1 and 10 million null elements, against a bare Json::Reader parse of the same body read from a file,
// in a fresh process of its own (this program started again). ZelHost loads the plug-in, sends the request to a local
// server on 127.0.0.1, parses the answer, fills its records (or refuses them) and notifies its window; its peak
// resident memory is the process's whole, the loaded libraries included. The two sides alternate, each in a fresh
// process, pair after pair; each pair gives the peak of both and their ratio, and the median and spread of each are
// reported. Left out: the server's own memory (a thread of this program) and the time taken.
//
// Usage: answer_memory_bench [pairs] [cases...]   (pairs: default and least 5; cases: 50016-1M 50016-10M 50035-1M
//        50035-10M, default all)
//        answer_memory_bench --parse FILE          (the bare side: parses FILE and ends)
#include <fcntl.h>
#include <json/json.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/support/run_figures.h"
#include "tests/support/local_http_server.h"
#include "tests/support/temp_folder.h"

namespace zel {
namespace {

struct Case {
  const char* name;
  const char* type;
  const char* path;
  size_t elements;
};

constexpr Case kCases[] = {
    {"50016-1M", "50016", "/multiscreen/stockPool", 1'000'000},
    {"50016-10M", "50016", "/multiscreen/stockPool", 10'000'000},
    {"50035-1M", "50035", "/quantplan/strategyhold", 1'000'000},
    {"50035-10M", "50035", "/quantplan/strategyhold", 10'000'000},
};

std::string Body(const Case& c) {
  const bool screener = std::string(c.type) == "50016";
  std::string body = screener ? R"({"data":{"total":0,"stockList":[)" : R"({"data":{"holdInfo":[)";
  body.reserve(body.size() + 5 * c.elements + 4);
  for (size_t i = 0; i < c.elements; ++i) body += i ? ",null" : "null";
  return body + "]}}";
}

// The bare side: exit code 0 when FILE parsed.
int ParseFile(const char* path) {
  std::ifstream file(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  Json::Value root;
  Json::Reader reader;
  return reader.parse(text.data(), text.data() + text.size(), root, false) ? 0 : 1;
}

// Peak resident memory in MB of a child that runs `run` (which starts a program), and whether it ended with exit
// code 0.
template <class Run>
double ChildPeakMb(Run run, bool& ok) {
  pid_t child = fork();
  if (child == 0) {
    run();
    _exit(0);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace
}  // namespace zel

int main(int argc, char** argv) {
  using namespace zel;
  if (argc == 3 && std::string(argv[1]) == "--parse") return ParseFile(argv[2]);
  int pairs = argc > 1 ? std::max(5, std::atoi(argv[1])) : 5;
  std::vector<std::string> chosen(argv + std::min(argc, 2), argv + argc);

  // The server sends the body from its file, and this process keeps no copy of it: a child starts with the
  // parent's resident memory, which counts towards its peak until it runs its own program.
  TempFolder folder;
  const std::string body_file = (folder.path() / "body.json").string();
  LocalHttpServer server;
  auto answer = [&body_file](const httplib::Request&, httplib::Response& response) {
    const auto size = static_cast<size_t>(std::filesystem::file_size(body_file));
    response.set_content_provider(size, "application/json",
                                  [&body_file](size_t offset, size_t length, httplib::DataSink& sink) {
                                    std::ifstream file(body_file, std::ios::binary);
                                    file.seekg(static_cast<std::streamoff>(offset));
                                    std::string chunk(std::min<size_t>(length, 1 << 20), '\0');
                                    file.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
                                    return sink.write(chunk.data(), static_cast<size_t>(file.gcount()));
                                  });
  };
  server.server().Get(R"(/.*)", answer);
  server.server().Post(R"(/.*)", answer);
  server.Start();
  folder.Write("Config/urlcom.xml", "<root><multiscreen><stockPool>" + server.BaseUrl() +
                                        "/multiscreen/stockPool</stockPool></multiscreen><quantplan><strategyhold>" +
                                        server.BaseUrl() + "/quantplan/strategyhold</strategyhold></quantplan></root>");
  std::filesystem::copy_file(ZEL_HOST_PROGRAM, folder.path() / "ZelHost");
  const std::string host = (folder.path() / "ZelHost").string();

  std::printf("case        side         peak MB median (min..max)   ratio median (min..max)   ok\n");
  for (const Case& c : kCases) {
    if (!chosen.empty() && std::find(chosen.begin(), chosen.end(), c.name) == chosen.end()) continue;
    std::ofstream(body_file, std::ios::binary | std::ios::trunc) << Body(c);
    std::vector<double> bare, whole, ratios;
    bool all_ok = true;
    for (int pair = 0; pair < pairs; ++pair) {
      bool ok = false;
      double bare_mb = ChildPeakMb(
          [&] {
            execl("/proc/self/exe", "answer_memory_bench", "--parse", body_file.c_str(), static_cast<char*>(nullptr));
            _exit(127);
          },
          ok);
      all_ok = all_ok && ok;
      double whole_mb = ChildPeakMb(
          [&] {
            int null_fd = open("/dev/null", O_WRONLY);
            dup2(null_fd, STDOUT_FILENO);
            dup2(null_fd, STDERR_FILENO);
            execl(host.c_str(), host.c_str(), "--request", c.type, ZEL_DATACOM_PLUGIN, static_cast<char*>(nullptr));
            _exit(127);
          },
          ok);
      all_ok = all_ok && ok;
      bare.push_back(bare_mb);
      whole.push_back(whole_mb);
      ratios.push_back(whole_mb / bare_mb);
    }
    const Spread bare_peak = SpreadOf(bare);
    const Spread whole_peak = SpreadOf(whole);
    const Spread ratio = SpreadOf(ratios);
    std::printf("%-11s bare parse   %8.0f (%.0f..%.0f)\n", c.name, bare_peak.median, bare_peak.low, bare_peak.high);
    std::printf("%-11s ZelHost      %8.0f (%.0f..%.0f)       %5.2f (%.2f..%.2f)        %s\n", c.name, whole_peak.median,
                whole_peak.low, whole_peak.high, ratio.median, ratio.low, ratio.high, all_ok ? "yes" : "no");
    std::fflush(stdout);
  }
  return 0;
}
