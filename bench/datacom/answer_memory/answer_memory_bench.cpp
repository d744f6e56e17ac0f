// Peak memory of the real ZelHost answering a screener stock pool (50016) and a strategy's holdings (50035) whose
// lists hold 1 and 10 million null elements, against a bare Json::Reader parse of the same body read from a file,
// in a fresh process of its own (this program started again). ZelHost loads the plug-in, sends the request to a local
// server on 127.0.0.1, parses the answer, fills its records (or refuses them) and notifies its window; its peak
// resident memory is the process's whole, the loaded libraries included. The two sides alternate, each in a fresh
// process, pair after pair; each pair gives the peak of both and their ratio, and the median and spread of each are
// reported. Left out: the server's own memory (a thread of this program) and the time taken.
//
// Then ZelHost alone answering 64 MiB lists of zeros and of empty objects, served gzip-compressed (about 65 KB on
// the wire), for one earnings-scan request and for three of them at once (their answers are read side by side): the
// median and spread of its peak and of its time over the runs. A bare parse of such a list takes over 3 GB and a
// minute, so it is left out there.
//
// Usage: answer_memory_bench [pairs] [--host ZELHOST] [--plugin LIBZELDATACOM] [cases...]
//        (pairs: default and least 5; cases: 50016-1M 50016-10M 50035-1M 50035-10M zeros-1 zeros-3 objects-1
//        objects-3, default all; another build's ZelHost finds its libraries as its loader does)
//        answer_memory_bench --parse FILE          (the bare side: parses FILE and ends)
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
#include <string_view>
#include <vector>

#include "bench/support/host_exec.h"
#include "bench/support/run_figures.h"
#include "tests/support/gzip_text.h"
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

// A 64 MiB list of `element`, asked by one request type or by three at once.
struct GzipCase {
  const char* name;
  const char* element;
  int requests;
};

constexpr GzipCase kGzipCases[] = {
    {"zeros-1", "0", 1},
    {"zeros-3", "0", 3},
    {"objects-1", "{}", 1},
    {"objects-3", "{}", 3},
};

constexpr const char* kEarnScanTypes[] = {"50001", "50002", "50003"};
constexpr const char* kEarnScanNames[] = {"top", "index", "cluePool"};
constexpr size_t kGzipAnswerBytes = size_t{64} << 20;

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

bool Chosen(const std::vector<std::string>& chosen, const char* name) {
  return chosen.empty() || std::find(chosen.begin(), chosen.end(), name) != chosen.end();
}

}  // namespace
}  // namespace zel

int main(int argc, char** argv) {
  using namespace zel;
  if (argc == 3 && std::string(argv[1]) == "--parse") return ParseFile(argv[2]);
  int pairs = 5;
  std::string host_program = ZEL_HOST_PROGRAM;
  std::string plugin = ZEL_DATACOM_PLUGIN;
  std::vector<std::string> chosen;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (argument == "--host" && i + 1 < argc) {
      host_program = argv[++i];
    } else if (argument == "--plugin" && i + 1 < argc) {
      plugin = argv[++i];
    } else if (!argument.empty() && argument.find_first_not_of("0123456789") == std::string_view::npos) {
      pairs = std::max(5, std::atoi(argv[i]));
    } else {
      chosen.emplace_back(argument);
    }
  }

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
  // The compressed lists are small enough to keep.
  std::string gzip_list;
  server.server().Get(R"(/earnscan/.*)", [&gzip_list](const httplib::Request&, httplib::Response& response) {
    response.set_header("Content-Encoding", "gzip");
    // A type that the server would not compress again.
    response.set_content(gzip_list, "application/octet-stream");
  });
  server.server().Get(R"(/.*)", answer);
  server.server().Post(R"(/.*)", answer);
  server.Start();
  std::string earnscan;
  for (const char* name : kEarnScanNames) {
    earnscan += std::string("<") + name + ">" + server.BaseUrl() + "/earnscan/" + name + "</" + name + ">";
  }
  folder.Write("Config/urlcom.xml", "<root><multiscreen><stockPool>" + server.BaseUrl() +
                                        "/multiscreen/stockPool</stockPool></multiscreen><quantplan><strategyhold>" +
                                        server.BaseUrl() + "/quantplan/strategyhold</strategyhold></quantplan>" +
                                        "<earnscan>" + earnscan + "</earnscan></root>");
  std::filesystem::copy_file(host_program, folder.path() / "ZelHost");
  const std::string host = (folder.path() / "ZelHost").string();

  std::printf("case        side         peak MB median (min..max)   ratio median (min..max)   ok\n");
  for (const Case& c : kCases) {
    if (!Chosen(chosen, c.name)) continue;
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
      double whole_mb = ChildPeakMb([&] { ExecHostQuietly(host, {"--request", c.type}, plugin); }, ok);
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

  bool gzip_header = false;
  std::string listed;
  for (const GzipCase& c : kGzipCases) {
    if (!Chosen(chosen, c.name)) continue;
    if (!gzip_header) {
      std::printf("\n64 MiB lists, gzip-compressed, ZelHost alone\n");
      std::printf("case        peak MB median (min..max)   seconds median (min..max)   wire KB   ok\n");
      gzip_header = true;
    }
    if (listed != c.element) gzip_list = GzipJsonList(c.element, kGzipAnswerBytes);
    listed = c.element;
    std::vector<std::string> arguments;
    for (int i = 0; i < c.requests; ++i) {
      arguments.push_back("--request");
      arguments.push_back(kEarnScanTypes[i]);
    }
    std::vector<double> peaks, seconds;
    bool all_ok = true;
    for (int run = 0; run < pairs; ++run) {
      bool ok = false;
      const double start = WallSeconds();
      peaks.push_back(ChildPeakMb([&] { ExecHostQuietly(host, arguments, plugin); }, ok));
      seconds.push_back(WallSeconds() - start);
      all_ok = all_ok && ok;
    }
    const Spread peak = SpreadOf(peaks);
    const Spread time = SpreadOf(seconds);
    std::printf("%-11s %8.0f (%.0f..%.0f)          %6.1f (%.1f..%.1f)          %6.0f    %s\n", c.name, peak.median,
                peak.low, peak.high, time.median, time.low, time.high, static_cast<double>(gzip_list.size()) / 1024,
                all_ok ? "yes" : "no");
    std::fflush(stdout);
  }
  std::printf("\nload average %s\n", LoadAverages().c_str());
  return 0;
}
