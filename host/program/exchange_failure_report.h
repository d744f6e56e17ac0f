// ZelHost's report of the exchanges that brought no answer: a line on standard error for each, as it fails, with
// the request type, the address and the cause. Installed on the host's thread; the lines come from the thread that
// completes the exchange.
#pragma once

#include <string>

#include "host/datamgr/c_data_mgr.h"

namespace zel {

// Reports the failures of `data_mgr` from now on, as long as the data manager lives.
void ReportExchangeFailures(CDataMgr& data_mgr);

// "request 50039 failed: http://127.0.0.1:8080/columndyna: HTTP status 500"; for a request sent without an
// address, the interfaces that the address table lacks ("request 50001 failed: no address for earnscan/top"), or the
// size of a table too large to be read ("address table too large: N bytes, cap 64 MiB"). Address and cause are
// escaped for the terminal, credentials in addresses masked.
std::string DescribeExchangeFailure(const CDataMgr::ExchangeFailure& failure);

}  // namespace zel
