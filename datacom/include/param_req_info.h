// The interface request that the data component hands to the host's data manager: address, parameters or raw
// body, transport options, and the completion that the data manager calls with the answer. Filled on one
// thread before it is sent; from then on only the data manager touches it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/datamgr/req_info.h"

namespace zel {

// Called once with the request itself and the answer's body (null or empty when there is none).
using ResponseCallback = std::function<void(std::shared_ptr<ReqInfo> request, const char* body, uint32_t length)>;

class ParamReqInfo : public ReqInfo {
 public:
  // UTF-8.
  std::string url;
  // Query or form parameters in the order added.
  std::vector<std::pair<std::string, std::string>> params;
  ResponseCallback callback;
  // What the three options select is the transport's affair.
  bool optionFlag = true;
  int32_t firstOption = 4;
  int32_t secondOption = 0;
  // A raw JSON body that a POST sends in place of the parameters.
  std::string body;
};

}  // namespace zel
