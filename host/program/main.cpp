// ZelHost, a stand-in for the host client: loads a plug-in the way the client does, hands it requests or shows its
// windows, and prints what comes back. Its command line: host_options.h; its exit codes: host_exit_code.h.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "host/datamgr/c_data_mgr.h"
#include "host/datamgr/curl_transport.h"
#include "host/datamgr/data_arrival_queue.h"
#include "host/datamgr/host_profile.h"
#include "host/datamgr/host_session.h"
#include "host/datamgr/terminal_text.h"
#include "host/environment/c_global_env.h"
#include "host/program/arrival_receiver.h"
#include "host/program/caller_paths.h"
#include "host/program/end_without_unloading.h"
#include "host/program/exchange_failure_report.h"
#include "host/program/exchange_trace.h"
#include "host/program/host_exit_code.h"
#include "host/program/host_options.h"
#include "host/program/output_buffer.h"
#include "host/program/plugin_host.h"
#include "host/program/plugin_windows.h"
#include "host/program/request_steps.h"
#include "host/program/result_text.h"
#include "host/program/thread_start_failure.h"
#include "platform/app/standard_output.h"
#include "platform/app/user_end.h"
#include "platform/com/com_ptr.h"
#include "platform/text/wide_text.h"
#include "platform/window/display_lost.h"

namespace zel {
namespace {

// How long the host waits, once it stops the exchanges, for the callbacks still running in the plug-in.
constexpr std::chrono::seconds kCallbackEnd(5);

// Runs the plug-in's exports in the client's order and dispatches the requests or shows the windows;
// kNoClassObjectExitCode when it hands out no object. Once `end_requested` holds (an interrupt, or an output that takes
// no more), no further step is taken.
int UsePlugin(const PluginHost& plugin, CDataMgr& data_mgr, DataArrivalQueue& arrivals, CGlobalEnv& env,
              const HostOptions& options, const std::atomic<bool>& end_requested) {
  plugin.Init();
  ComPtr<IUnknown> class_object;
  HRESULT result = plugin.GetClassObject(class_object.Receive(), options.ClassId().c_str());
  std::cout << "class object: " << ResultText(result) << std::endl;
  if (result != S_OK) {
    std::cerr << "the plug-in gave no class object for the class identifier " +
                     TerminalText(WideToUtf8(options.ClassId())) +
                     ": it may serve another class; --class-id asks for another identifier\n"
              << std::flush;
  }
  int exit_code = kNoClassObjectExitCode;
  if (result == S_OK) {
    exit_code = TakeRequestSteps(data_mgr, arrivals, env, options, end_requested);
    if (exit_code != kThreadNotStartedExitCode && options.ShowsWindows()) {
      int shown = ShowPluginWindows(plugin, options.banners, options.background);
      if (exit_code == kSuccessExitCode) exit_code = shown;
    }
  }
  class_object = nullptr;
  plugin.Release();
  return exit_code;
}

int Run(HostOptions options) {
  if (!options.profile.empty()) {
    auto profile = std::make_shared<HostProfile>();
    if (HostStatus loaded = LoadHostProfile(options.profile, *profile); !loaded.ok()) {
      std::cerr << "profile: " << TerminalText(loaded.cause()) << std::endl;
      return kSetupFailedExitCode;
    }
    SetHostProfile(std::move(profile));
  }
  if (HostStatus readable = options.ca_file.empty() ? HostStatus() : CheckReadableFile(options.ca_file);
      !readable.ok()) {
    std::cerr << "CA file " << TerminalText(readable.cause()) << std::endl;
    return kSetupFailedExitCode;
  }
  SetHostDataFolder(options.data_folder);

  CurlTransportOptions transport;
  transport.caFile = options.ca_file.string();
  std::unique_ptr<CurlTransport> network;
  try {
    network = std::make_unique<CurlTransport>(transport);
  } catch (const std::system_error& error) {
    ReportThreadNotStarted("the network thread", error);
    return kThreadNotStartedExitCode;
  }
  ComPtr<CDataMgr> data_mgr(new CDataMgr(std::move(network)));
  ReportExchangeFailures(*data_mgr);
  ComPtr<CGlobalEnv> env(new CGlobalEnv());
  env->SetDataMgr(data_mgr.get());
  CGlobalEnv::SetGlobalEnv(env);
  DataArrivalQueue arrivals;
  // An interrupt ends the host as the end of its work does: the exchanges under way (a named query's too) are cut
  // short, nothing more goes out, and what the stores were given reaches the disk. The watch goes before the data
  // manager that it stops.
  std::atomic<bool> end_requested{false};
  std::optional<EndRequestWatch> end_requests;
  try {
    end_requests.emplace([&] {
      end_requested = true;
      // Ahead of the notifications of the exchanges cut short, which are then not printed.
      PostEndRequest(arrivals);
      data_mgr->StopExchanges(std::chrono::milliseconds(0));
    });
  } catch (const std::system_error& error) {
    ReportThreadNotStarted("the watch for Ctrl-C and SIGTERM", error);
    CGlobalEnv::SetGlobalEnv(nullptr);
    return kThreadNotStartedExitCode;
  }
  data_mgr->SetDataArrivalSink(arrivals.Sink());
  if (options.trace) data_mgr->SetExchangeObserver(ExchangeTracePrinter());

  PluginHost plugin;
  int exit_code = kSetupFailedExitCode;
  if (HostStatus loaded = plugin.Load(options.plugin); loaded.ok()) {
    exit_code = UsePlugin(plugin, *data_mgr, arrivals, *env, options, end_requested);
    if (!std::cout && exit_code != kNoClassObjectExitCode) exit_code = kOutputLostExitCode;
  } else {
    std::cerr << TerminalText(loaded.cause()) << std::endl;
  }

  // A callback that still runs after the exchanges stopped runs the plug-in's code, and so may still (a parse that
  // takes long, a read that blocks) when the data manager would let it go.
  if (!data_mgr->StopExchanges(kCallbackEnd)) {
    EndWithoutUnloading("a request still runs in the plug-in",
                        exit_code == kSuccessExitCode ? kNotAnsweredExitCode : exit_code);
  }
  // Packages still waiting for a window, requests still under way and the answers of named queries hold the
  // plug-in's code: they go before the plug-in does.
  options.queries.clear();
  end_requests.reset();
  data_mgr->SetDataArrivalSink(nullptr);
  CGlobalEnv::SetGlobalEnv(nullptr);
  env = nullptr;
  data_mgr = nullptr;
  plugin.Unload();
  return exit_code;
}

}  // namespace
}  // namespace zel

int main(int argc, char** argv) {
  // The plug-in's window threads cannot go on without their display, nor may the host's clean-up run under them.
  zel::SetDisplayLostHandler(
      [](const std::string& display_name) { zel::EndForLostDisplay(display_name, zel::kDisplayLostExitCode); });
  // A reader that closes the output ends the host in order, as an interrupt does, not through a signal that loses
  // what the stores were given.
  zel::KeepRunningWhenOutputCloses();
  zel::OutputBuffer output([](const std::string& cause) {
    std::cerr << "standard output failed: " + cause + ": ending as if interrupted\n" << std::flush;
    zel::RequestEnd();
  });
  struct Redirection {
    std::streambuf* previous;
    ~Redirection() {
      std::cout.flush();
      std::cout.rdbuf(previous);
    }
  } redirection{std::cout.rdbuf(&output)};
  // The exchange failures that other threads say on standard error would otherwise flush standard output first,
  // half a line that the main thread is still writing, and the two lines would mix where both are one stream.
  std::cerr.tie(nullptr);
  zel::HostOptions options;
  if (zel::HostStatus parsed = zel::ParseHostOptions(argc, argv, options); !parsed.ok()) {
    std::cerr << parsed.cause() << "\n" << zel::kHostUsage << std::flush;
    return zel::kSetupFailedExitCode;
  }
  if (options.help) {
    std::cout << zel::kHostUsage << std::flush;
    return std::cout ? zel::kSuccessExitCode : zel::kOutputLostExitCode;
  }
  return zel::Run(std::move(options));
}
