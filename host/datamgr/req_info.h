// The host's base of an interface request: the words of the asking request that come back with its
// notification. One thread at a time.
#pragma once

#include <cstdint>
#include <memory>

namespace zel {

class ReqInfo {
 public:
  ReqInfo();
  // Both take the request words of `source`; a null source changes nothing.
  virtual void Clone(const std::shared_ptr<ReqInfo>& source);
  virtual void Clone(const ReqInfo& source);
  virtual ~ReqInfo();

  uint32_t hostWord1 = 0;
  uint32_t hostWord2 = 0;
  void* window = nullptr;
  uint32_t hostWord3 = 0;
  uint32_t message = 0;
  int32_t requestType = 0;
  uint32_t hostWord4 = 0;
};

}  // namespace zel
