/*
 * Turns ZelHost's command line into HostOptions in one pass. Each option sets a field, and
 * --request and --query parse their JSON fields through the request and query catalogues into a
 * parameter block or message. The first argument not starting with "--" names the plug-in. The
 * first failure stops parsing and is returned with its cause.
 */
#include "host/program/host_options.h"

#include <json/json.h>

#include <charconv>
#include <string_view>
#include <system_error>
#include <utility>

#include "background/include/back_ground_exports.h"
#include "datacom/include/data_com_exports.h"
#include "datacom/records/query_catalogue.h"
#include "datacom/records/request_catalogue.h"
#include "host/datamgr/json_text.h"
#include "host/program/caller_paths.h"
#include "platform/text/wide_text.h"

namespace zel {

namespace {

// "TYPE", or "TYPE=JSON" with the parameter block's fields by name.
HostStatus ParseRequest(std::string_view text, HostRequest& request) {
  size_t equals = text.find('=');
  // Without '=' find gives npos and substr takes the whole text as the number; "50001={...}" reads
  // 50001.
  std::string_view number = text.substr(0, equals);
  auto [end, failure] = std::from_chars(number.data(), number.data() + number.size(), request.type);
  // from_chars must consume the whole number part, so "50001x", an empty part or a value beyond
  // request.type's range fails rather than reading a prefix.
  if (failure != std::errc() || end != number.data() + number.size()) {
    return HostStatus::Failure("not a request type: " + std::string(number));
  }
  // A type that no manager serves is a mistake on the command line, with or without its fields.
  const RequestRecords* records = FindRequestRecords(request.type);
  if (!records) return HostStatus::Failure("no records known for request type " + std::string(number));
  // A bare type leaves request.parameters as it was.
  if (equals == std::string_view::npos) return {};
  HostStatusOr<Json::Value> fields = ParseJsonText(text.substr(equals + 1));
  if (!fields.ok()) return HostStatus::Failure("request " + std::string(number) + ": " + fields.status().cause());
  std::string error;
  // A null block means the fields were refused, with the reason left in `error`.
  request.parameters = records->makeRequest(fields.value(), error);
  if (!request.parameters) return HostStatus::Failure("request " + std::string(number) + ": " + error);
  return {};
}

// "NAME", or "NAME=JSON" with the question's fields by name.
HostStatus ParseQuery(std::string_view text, HostQuery& query) {
  size_t equals = text.find('=');
  query.name = text.substr(0, equals);
  query.records = FindNamedQueryRecords(query.name);
  if (!query.records) return HostStatus::Failure("no named query " + query.name);
  // A query without fields asks with none.
  HostStatusOr<Json::Value> fields = equals == std::string_view::npos
                                         ? HostStatusOr<Json::Value>(Json::Value(Json::objectValue))
                                         : ParseJsonText(text.substr(equals + 1));
  if (!fields.ok()) return HostStatus::Failure("query " + query.name + ": " + fields.status().cause());
  std::string error;
  query.message = query.records->makeMessage(fields.value(), error);
  if (!query.message) return HostStatus::Failure("query " + query.name + ": " + error);
  return {};
}

// The options that are followed by their value.
bool TakesValue(std::string_view option) {
  for (std::string_view known :
       {"--profile", "--data-folder", "--ca-file", "--class-id", "--request", "--query", "--banner", "--background"}) {
    if (option == known) return true;
  }
  return false;
}

}  // namespace

std::wstring HostOptions::ClassId() const {
  // Without --class-id the default depends on ShowsWindows(): the GIF player's class when it is
  // true, the data component's otherwise.
  return class_id.value_or(ShowsWindows() ? kGifPlayerClassId : kDataComClassId);
}

HostStatus ParseHostOptions(int argc, char** argv, HostOptions& options) {
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    // has_value only says that another argument follows; a value option given last falls through
    // to the TakesValue check.
    bool has_value = i + 1 < argc;
    // --help ends parsing at once, so later arguments go unchecked and no plug-in is required.
    if (argument == "--help" || argument == "-h") {
      options.help = true;
      return {};
    }
    if (argument == "--profile" && has_value) {
      options.profile = argv[++i];
    } else if (argument == "--data-folder" && has_value) {
      // Made absolute now, before anything can change the working folder.
      options.data_folder = FromCallersFolder(argv[++i]);
    } else if (argument == "--ca-file" && has_value) {
      options.ca_file = FromCallersFolder(argv[++i]);
    } else if (argument == "--class-id" && has_value) {
      options.class_id = Utf8ToWide(argv[++i]);
    } else if (argument == "--request" && has_value) {
      HostRequest request;
      if (HostStatus parsed = ParseRequest(argv[++i], request); !parsed.ok()) return parsed;
      options.requests.push_back(std::move(request));
    } else if (argument == "--query" && has_value) {
      HostQuery query;
      // Counts the --request options that came before this query, so "--request A --request B
      // --query Q" gives 2.
      query.requestsBefore = options.requests.size();
      if (HostStatus parsed = ParseQuery(argv[++i], query); !parsed.ok()) return parsed;
      options.queries.push_back(std::move(query));
    } else if (argument == "--print-records") {
      options.print_records = true;
    } else if (argument == "--trace") {
      options.trace = true;
    } else if (argument == "--banner" && has_value) {
      options.banners.push_back(argv[++i]);
    } else if (argument == "--background" && has_value) {
      options.background = argv[++i];
    } else if (!argument.starts_with("--") && options.plugin.empty()) {
      options.plugin = argument;
    } else if (!has_value && TakesValue(argument)) {
      return HostStatus::Failure(std::string(argument) + " needs a value");
    } else {
      return HostStatus::Failure("unexpected argument: " + std::string(argument));
    }
  }
  if (options.plugin.empty()) return HostStatus::Failure("no plug-in library given");
  return {};
}

}  // namespace zel
