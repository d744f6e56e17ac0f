/*
 * Formats a window's notification and a named query's result as lines on standard output. Records
 * come from the request catalogue's printPackage or the query's printAnswer, and are printed as
 * indented JSON made fit for the terminal.
 */
#include "host/program/answer_printer.h"

#include <json/json.h>

#include <cstdint>
#include <iostream>
#include <optional>

#include "datacom/records/request_catalogue.h"
#include "host/datamgr/terminal_text.h"
#include "host/program/indented_json.h"

namespace zel {

namespace {

// `value` indented, texts as UTF-8, after its label.
void PrintJson(const char* label, const Json::Value& value) {
  std::cout << label << ": " << TerminalJson(IndentedJson(value)) << std::endl;
}

// What the window received: the response in the package by field name, or the LPARAM itself without one.
void PrintRecord(int32_t request_type, intptr_t lparam, IUnknown* package) {
  Json::Value record;
  if (!package) {
    // Without a package the record is only {"lparam": N}, written as a 64-bit JSON integer so that
    // any intptr_t fits.
    record["lparam"] = Json::Int64(lparam);
  } else if (const RequestRecords* records = FindRequestRecords(request_type)) {
    std::optional<Json::Value> response = records->printPackage(package);
    // When the catalogue cannot read the package, a line saying so is printed and no record JSON
    // follows.
    if (!response) {
      std::cout << "record: the package holds no response of request type " << request_type << std::endl;
      return;
    }
    record = *response;
  } else {
    std::cout << "record: no records known for request type " << request_type << std::endl;
    return;
  }
  PrintJson("record", record);
}

}  // namespace

void PrintNotification(const CDataMgr::DataArrival& arrival, IUnknown* package, bool print_records) {
  std::cout << "notification: type " << arrival.requestType << ", message " << arrival.message << ", lparam "
            << arrival.lparam << (package ? ", with a package" : "") << std::endl;
  if (print_records) PrintRecord(arrival.requestType, arrival.lparam, package);
}

void PrintQueryAnswer(const HostQuery& query, bool answered) {
  std::cout << "query " << query.name << ": " << (answered ? "true" : "false") << std::endl;
  // query.message is dereferenced without a check, because a parsed query always has one:
  // ParseQuery fails otherwise. The answer line appears only when printAnswer yields a value.
  if (std::optional<Json::Value> answer = query.records->printAnswer(*query.message)) PrintJson("answer", *answer);
}

}  // namespace zel
