// ZelHost, a stand-in for the host client: loads a plug-in the way the client does, hands it requests and prints
// what comes back.
//
//   ZelHost [--profile FILE] [--data-folder FOLDER] [--ca-file FILE] [--class-id ID] [--request TYPE]... PLUGIN
//
// Exit code 0 when the plug-in handed out its class object, 1 for a usage, profile or loading failure, 2 when
// GetClassObject failed.

#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "datacom/include/data_com_exports.h"
#include "host/datamgr/c_data_mgr.h"
#include "host/datamgr/curl_transport.h"
#include "host/datamgr/data_arrival_queue.h"
#include "host/datamgr/host_profile.h"
#include "host/datamgr/host_session.h"
#include "host/environment/c_global_env.h"
#include "host/program/plugin_host.h"
#include "platform/com/com_ptr.h"
#include "platform/text/wide_text.h"

namespace zel {
namespace {

// The message with which the host's windows hear of arrived data (WM_APP + 1).
constexpr uint32_t kDataArrivedMessage = 0x8000 + 1;
// Longer than any exchange of the transport may last.
constexpr std::chrono::seconds kAnswerWait(120);

struct Options {
  std::filesystem::path plugin;
  std::filesystem::path profile;
  std::filesystem::path data_folder;
  std::string ca_file;
  std::wstring class_id = kDataComClassId;
  std::vector<int32_t> requests;
};

bool ParseOptions(int argc, char** argv, Options& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    bool has_value = i + 1 < argc;
    if (argument == "--profile" && has_value) {
      options.profile = argv[++i];
    } else if (argument == "--data-folder" && has_value) {
      options.data_folder = argv[++i];
    } else if (argument == "--ca-file" && has_value) {
      options.ca_file = argv[++i];
    } else if (argument == "--class-id" && has_value) {
      options.class_id = Utf8ToWide(argv[++i]);
    } else if (argument == "--request" && has_value) {
      std::string_view number = argv[++i];
      int32_t type = 0;
      auto [end, failure] = std::from_chars(number.data(), number.data() + number.size(), type);
      if (failure != std::errc() || end != number.data() + number.size()) {
        error = "not a request type: " + std::string(number);
        return false;
      }
      options.requests.push_back(type);
    } else if (!argument.starts_with("--") && options.plugin.empty()) {
      options.plugin = argument;
    } else {
      error = "unexpected argument: " + std::string(argument);
      return false;
    }
  }
  if (options.plugin.empty()) error = "no plug-in library given";
  return !options.plugin.empty();
}

// The host's thread receives the notifications posted to it and hands each window its package.
void ReceiveNotifications(CDataMgr& data_mgr, DataArrivalQueue& arrivals, CGlobalEnv& env) {
  if (!data_mgr.WaitUntilAnswered(kAnswerWait)) std::cout << "some requests were not answered" << std::endl;
  while (auto arrival = arrivals.Take()) {
    ComPtr<IUnknown> package = env.TakePackage(arrival->lparam);
    std::cout << "notification: type " << arrival->requestType << ", message " << arrival->message << ", lparam "
              << arrival->lparam << (package ? ", with a package" : "") << std::endl;
  }
}

// Runs the plug-in's exports in the client's order and dispatches the requests; 2 when it hands out no object.
int UsePlugin(const PluginHost& plugin, CDataMgr& data_mgr, DataArrivalQueue& arrivals, CGlobalEnv& env,
              const Options& options) {
  plugin.Init();
  ComPtr<IUnknown> class_object;
  HRESULT result = plugin.GetClassObject(class_object.Receive(), options.class_id.c_str());
  char code[16];
  std::snprintf(code, sizeof(code), "0x%08X", static_cast<uint32_t>(result));
  std::cout << "class object: " << code << std::endl;
  if (result == S_OK) {
    for (int32_t type : options.requests) {
      QvRequest request;
      request.requestType = type;
      request.message = kDataArrivedMessage;
      bool taken = data_mgr.DispatchRequest(QVManagerType::kDataCom, &request);
      std::cout << "request " << type << ": " << (taken ? "taken" : "declined") << std::endl;
    }
    ReceiveNotifications(data_mgr, arrivals, env);
  }
  class_object = nullptr;
  plugin.Release();
  return result == S_OK ? 0 : 2;
}

int Run(const Options& options) {
  if (!options.profile.empty()) {
    auto profile = std::make_shared<HostProfile>();
    std::string error;
    if (!LoadHostProfile(options.profile, *profile, error)) {
      std::cerr << "profile: " << error << std::endl;
      return 1;
    }
    SetHostProfile(std::move(profile));
  }
  SetHostDataFolder(options.data_folder);

  CurlTransportOptions transport;
  transport.caFile = options.ca_file;
  ComPtr<CDataMgr> data_mgr(new CDataMgr(std::make_unique<CurlTransport>(transport)));
  ComPtr<CGlobalEnv> env(new CGlobalEnv());
  env->SetDataMgr(data_mgr.get());
  CGlobalEnv::SetGlobalEnv(env);
  DataArrivalQueue arrivals;
  data_mgr->SetDataArrivalSink(arrivals.Sink());

  PluginHost plugin;
  std::string error;
  int exit_code = 1;
  if (plugin.Load(options.plugin, error)) {
    exit_code = UsePlugin(plugin, *data_mgr, arrivals, *env, options);
  } else {
    std::cerr << error << std::endl;
  }

  // Packages still waiting for a window, and requests still under way, hold the plug-in's code: they go before the
  // plug-in does.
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
  zel::Options options;
  std::string error;
  if (!zel::ParseOptions(argc, argv, options, error)) {
    std::cerr << error << "\nUsage: ZelHost [--profile FILE] [--data-folder FOLDER] [--ca-file FILE] [--class-id ID] "
              << "[--request TYPE]... PLUGIN" << std::endl;
    return 1;
  }
  return zel::Run(options);
}
