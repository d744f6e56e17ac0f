// ZelHost's report of the exchanges that brought no answer: a line on standard error for each, as it fails, with
// the request type, the address and the cause. Made on the host's thread; the lines come from the thread that
// completes the exchange.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

#include "host/datamgr/c_data_mgr.h"

namespace zel {

class ExchangeFailureReport {
 public:
  // Reports the failures of `data_mgr` from now on, as long as the data manager lives.
  explicit ExchangeFailureReport(CDataMgr& data_mgr);

  // How many exchanges failed so far.
  size_t Count() const { return count_->load(); }

  // "request 50039 failed: http://127.0.0.1:8080/columndyna: HTTP status 500"; for a request sent without an
  // address, the interfaces that the address table lacks ("request 50001 failed: no address for earnscan/top").
  static std::string Describe(const CDataMgr::ExchangeFailure& failure);

 private:
  // Shared with the data manager's sink, which may outlive this report.
  std::shared_ptr<std::atomic<size_t>> count_ = std::make_shared<std::atomic<size_t>>(0);
};

}  // namespace zel
