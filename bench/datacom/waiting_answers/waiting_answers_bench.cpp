// Peak memory of the real ZelHost when many large answers of one request type arrive faster than their lane reads
// them: N earnings-scan stock details (50004), each answered by a local server on 127.0.0.1 with a body of 60 MB
// (within the 64 MiB cap of a body: one long text, which takes its lane a second or two to read), sent
// gzip-compressed (60 KB on the wire), all sent at once. ZelHost loads the plug-in, sends the requests, receives and
// decodes the bodies, parses each on the type's one completion thread and notifies its window; its peak resident
// memory is the process's whole, the loaded libraries included. The baseline does the same work with another ZelHost
// (--baseline-host, for example a build from before a change), or, without one, is this ZelHost answering a single
// such request: the least that reading one such answer takes. The two sides alternate, each a fresh process, pair
// after pair; the median and spread of their peaks and times are reported against the bound of 2 GB. Requests whose
// answers cannot be read within an exchange's 30 s fail with their cause (their windows still hear of them) and count
// in the time. Left out: the server's memory (threads of this program), the store (no data folder is given), and a
// machine short of memory (the peak is measured without a limit).
//
// Usage: waiting_answers_bench [pairs] [--requests N] [--host ZELHOST] [--plugin LIBZELDATACOM]
//        [--baseline-host ZELHOST [--baseline-plugin LIBZELDATACOM]]   (pairs: default and least 5; N: default 40)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/support/host_exec.h"
#include "bench/support/run_figures.h"
#include "tests/support/gzip_text.h"
#include "tests/support/local_http_server.h"
#include "tests/support/temp_folder.h"

namespace zel {
namespace {

constexpr double kBoundMb = 2000;
constexpr size_t kBodyBytes = size_t{60} << 20;

struct Outcome {
  double peak_mb = 0;
  double seconds = 0;
  bool ok = false;
};

// `host` with `requests` stock-detail requests and `plugin`, its output dropped: its peak resident memory, its time,
// and whether it ended with exit code 0.
Outcome RunHost(const std::string& host, int requests, const std::string& plugin) {
  const double start = WallSeconds();
  pid_t child = fork();
  if (child == 0) {
    std::vector<std::string> arguments;
    for (int i = 0; i < requests; ++i) arguments.insert(arguments.end(), {"--request", "50004"});
    ExecHostQuietly(host, std::move(arguments), plugin);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  return {static_cast<double>(usage.ru_maxrss) / 1024.0, WallSeconds() - start,
          WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

// A copy of `program` in `folder` beside the address table there, as ZelHost reads it from its own folder.
std::string CopyInto(const std::filesystem::path& folder, const std::string& program) {
  std::filesystem::create_directories(folder / "Config");
  std::filesystem::copy_file(program, folder / "ZelHost");
  return (folder / "ZelHost").string();
}

}  // namespace
}  // namespace zel

int main(int argc, char** argv) {
  using namespace zel;
  int pairs = 5;
  int requests = 40;
  std::string host_program = ZEL_HOST_PROGRAM;
  std::string baseline_program;
  std::string plugin = ZEL_DATACOM_PLUGIN;
  std::string baseline_plugin;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (argument == "--host" && i + 1 < argc) {
      host_program = argv[++i];
    } else if (argument == "--baseline-host" && i + 1 < argc) {
      baseline_program = argv[++i];
    } else if (argument == "--plugin" && i + 1 < argc) {
      plugin = argv[++i];
    } else if (argument == "--baseline-plugin" && i + 1 < argc) {
      baseline_plugin = argv[++i];
    } else if (argument == "--requests" && i + 1 < argc) {
      requests = std::max(1, std::atoi(argv[++i]));
    } else if (!argument.empty() && argument.find_first_not_of("0123456789") == std::string_view::npos) {
      pairs = std::max(5, std::atoi(argv[i]));
    } else {
      std::fprintf(stderr, "unexpected argument: %s\n", argv[i]);
      return 1;
    }
  }

  // A text under "data" that takes its lane a second or two to read, gzip-compressed, so that the bodies arrive
  // faster than their lane reads them.
  const std::string gzip = Gzip(R"({"data": {"buildUpRate": 1.5, "pad": ")" + std::string(kBodyBytes, 'x') + R"("}})");
  LocalHttpServer server;
  server.server().Get(R"(/.*)", [&gzip](const httplib::Request&, httplib::Response& response) {
    response.set_header("Content-Encoding", "gzip");
    // A type that the server would not compress again.
    response.set_content(gzip, "application/octet-stream");
  });
  server.Start();
  TempFolder folder;
  const std::string table =
      "<root><earnscan><stockDetail>" + server.BaseUrl() + "/earnscan/stockDetail</stockDetail></earnscan></root>";
  const std::string host = CopyInto(folder.path() / "host", host_program);
  folder.Write("host/Config/urlcom.xml", table);
  std::string baseline = host;
  int baseline_requests = 1;
  if (!baseline_program.empty()) {
    baseline = CopyInto(folder.path() / "baseline", baseline_program);
    folder.Write("baseline/Config/urlcom.xml", table);
    baseline_requests = requests;
  }

  std::printf("%d stock details of %zu MB on one lane; bound %.0f MB; load %s\n", requests, kBodyBytes >> 20, kBoundMb,
              LoadAverages().c_str());
  std::vector<double> host_peaks, host_times, baseline_peaks, baseline_times;
  bool host_ok = true;
  bool baseline_ok = true;
  for (int pair = 0; pair < pairs; ++pair) {
    const Outcome before = RunHost(baseline, baseline_requests, baseline_plugin.empty() ? plugin : baseline_plugin);
    const Outcome after = RunHost(host, requests, plugin);
    baseline_peaks.push_back(before.peak_mb);
    baseline_times.push_back(before.seconds);
    baseline_ok = baseline_ok && before.ok;
    host_peaks.push_back(after.peak_mb);
    host_times.push_back(after.seconds);
    host_ok = host_ok && after.ok;
    std::printf("pair %d: baseline %.0f MB %.1f s%s, ZelHost %.0f MB %.1f s%s\n", pair + 1, before.peak_mb,
                before.seconds, before.ok ? "" : " (failed)", after.peak_mb, after.seconds,
                after.ok ? "" : " (failed)");
    std::fflush(stdout);
  }
  const std::string baseline_name =
      baseline_program.empty() ? "baseline (this ZelHost, 1 request)" : "baseline (" + baseline_program + ")";
  for (const auto& [name, peaks, times, ok] : {std::tuple{baseline_name, baseline_peaks, baseline_times, baseline_ok},
                                               std::tuple{std::string("ZelHost"), host_peaks, host_times, host_ok}}) {
    const Spread peak = SpreadOf(peaks);
    const Spread time = SpreadOf(times);
    std::printf("%s: peak %.0f MB (%.0f..%.0f), %s the bound; %.1f s (%.1f..%.1f); every run exit code 0: %s\n",
                name.c_str(), peak.median, peak.low, peak.high, peak.high <= kBoundMb ? "within" : "PAST", time.median,
                time.low, time.high, ok ? "yes" : "no");
  }
  std::printf("left out: the server's memory, the store, a machine short of memory\n");
  return 0;
}
