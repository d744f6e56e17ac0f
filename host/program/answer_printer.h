// ZelHost's lines on standard output for what the data component hands back: each notification that a window
// receives, with the record that its package holds, and a named query's result with its answer. The host's thread.
#pragma once

#include "host/datamgr/c_data_mgr.h"
#include "host/program/host_options.h"
#include "platform/com/unknown.h"

namespace zel {

// "notification: type 50001, message 32769, lparam 1, with a package"; with `print_records` then the response in
// `package` as JSON by field name, or the LPARAM itself when there is no package.
void PrintNotification(const CDataMgr::DataArrival& arrival, IUnknown* package, bool print_records);

// "query NAME: true" (or false), then the answer that the query's message holds as JSON.
void PrintQueryAnswer(const HostQuery& query, bool answered);

}  // namespace zel
