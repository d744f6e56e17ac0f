// ZelHost's command line: the plug-in, the settings to install, the requests and named queries in the order given,
// and the windows to show, read from the arguments, with the usage text that says so. The host's thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "datacom/kit/named_query_records.h"
#include "host/datamgr/qv_async_message.h"
#include "host/host_status.h"

namespace zel {

inline constexpr char kHostUsage[] =
    "Usage: ZelHost [--profile FILE] [--data-folder FOLDER] [--ca-file FILE] [--class-id ID] [--print-records]"
    " [--trace]\n"
    "               [--request TYPE[=JSON]]... [--query NAME[=JSON]]... [--banner GIF]... [--background GIF] PLUGIN\n"
    "       ZelHost --help\n"
    "Loads PLUGIN as the client does: sends the data component each request TYPE (its parameter block filled from\n"
    "JSON by field name) and asks each named query once the requests before it are answered; prints what is\n"
    "notified (as JSON records with --print-records) and, with --trace, each exchange before it goes out;\n"
    "or shows the banner plug-in's banner (one --banner per advert) and background window until standard input ends\n"
    "(Ctrl-D) or Ctrl-C.\n"
    "\n"
    "Exit status: 0 when the plug-in handed out its class object, every request was answered and every window asked\n"
    "for was made; 1 for a usage, profile, CA file or loading failure; 2 when GetClassObject failed; 3 when a window\n"
    "function gave no window; 4 when a request was not answered in time or before an interrupt (a named query's too);\n"
    "5 when the X display of the windows went away; 6 when standard output did not take everything printed; 7 when\n"
    "a thread that the host needs could not start.\n";

// A request the host dispatches: its type and its parameter block (null: the record's defaults).
struct HostRequest {
  int32_t type = 0;
  std::shared_ptr<void> parameters;
};

// A named query the host asks: its name and its message, which carries the question, and how many requests the
// command line gives before it (they are answered before it is asked).
struct HostQuery {
  std::string name;
  const NamedQueryRecords* records = nullptr;
  std::shared_ptr<QVAsyncMessage> message;
  size_t requestsBefore = 0;
};

struct HostOptions {
  std::filesystem::path plugin;
  std::filesystem::path profile;
  std::filesystem::path data_folder;
  std::filesystem::path ca_file;
  std::optional<std::wstring> class_id;
  std::vector<HostRequest> requests;
  std::vector<HostQuery> queries;
  bool print_records = false;
  bool trace = false;
  std::vector<std::string> banners;
  std::string background;
  bool help = false;

  bool ShowsWindows() const { return !banners.empty() || !background.empty(); }
  // The banner plug-in's when windows are asked for, else the data component's.
  std::wstring ClassId() const;
};

// Reads `argv` into `options`; a failure with the reason for an argument that is unknown, lacks its value
// or names a request or query that the data component does not serve or whose JSON does not fit its record.
// --help stops the reading there.
HostStatus ParseHostOptions(int argc, char** argv, HostOptions& options);

}  // namespace zel
