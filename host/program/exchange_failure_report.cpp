#include "host/program/exchange_failure_report.h"

#include <iostream>
#include <vector>

#include "datacom/records/request_interfaces.h"
#include "host/program/terminal_text.h"

namespace zel {

void ReportExchangeFailures(CDataMgr& data_mgr) {
  data_mgr.SetExchangeFailureSink([](const CDataMgr::ExchangeFailure& failure) {
    // One write per line, so that lines of several threads do not mix.
    std::cerr << DescribeExchangeFailure(failure) + "\n" << std::flush;
  });
}

std::string DescribeExchangeFailure(const CDataMgr::ExchangeFailure& failure) {
  std::string line = "request " + std::to_string(failure.requestType) + " failed: ";
  std::vector<RequestInterface> interfaces = FindRequestInterfaces(failure.requestType);
  // The address comes from the address table, the cause may quote a server's header.
  if (!failure.url.empty() || interfaces.empty()) {
    return line + TerminalText(MaskedCredentials(failure.url)) + (failure.url.empty() ? "" : ": ") +
           TerminalText(MaskedCredentials(failure.cause));
  }
  line += "no address for ";
  for (size_t i = 0; i < interfaces.size(); ++i) {
    if (i > 0) line += " or ";
    line += std::string(interfaces[i].module) + "/" + std::string(interfaces[i].name);
  }
  return line;
}

}  // namespace zel
