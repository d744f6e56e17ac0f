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
  // Appends (key, value) to the parameters; integers go out as decimal text ("-1", "4294967295"). Unsigned and
  // 32-bit values widen to 64 bits first, so they print unchanged.
  void AddParam(const char* key, const std::string& value) { params.emplace_back(key, value); }
  void AddParam(const char* key, int64_t value) { params.emplace_back(key, std::to_string(value)); }

  // UTF-8.
  std::string url;
  // The host's own, like every member named reserved: the data component leaves them as they are.
  uint32_t reservedWord = 0;
  std::vector<std::pair<std::string, std::string>> reservedPairs;
  // Query or form parameters in the order added.
  std::vector<std::pair<std::string, std::string>> params;
  ResponseCallback callback;
  // What the three options select is the transport's affair.
  bool optionFlag = true;
  int32_t firstOption = 4;
  int32_t secondOption = 0;
  std::string reservedText1;
  std::string reservedText2;
  // A raw JSON body that a POST sends in place of the parameters.
  std::string body;
  std::shared_ptr<void> reservedObject;
};

}  // namespace zel
