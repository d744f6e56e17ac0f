// What one exchange with a feature server came to: the answer's body, or why there is none. A value; any thread.
#pragma once

#include <string>
#include <utility>

#include "host/host_status.h"

namespace zel {

struct ExchangeResult {
  // A 2xx answer; its body may be empty.
  static ExchangeResult Answered(std::string body, long http_status = 200) {
    return {std::move(body), HostStatus(), http_status};
  }
  // `cause` says why, as the transport or libcurl put it; `http_status` is the status of the answer that came
  // instead, 0 when none came.
  static ExchangeResult Failed(std::string cause, long http_status = 0) {
    return {{}, HostStatus::Failure(std::move(cause)), http_status};
  }

  bool answered() const { return status.ok(); }

  std::string body;
  // Success when the server answered.
  HostStatus status;
  long httpStatus = 0;
};

}  // namespace zel
