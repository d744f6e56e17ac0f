// The records of interfaces that need no typed ones: the request without parameters and the plain response with
// a result code. Plain values; one thread at a time.
#pragma once

#include <cstdint>

namespace zel {

class QVDataComRequest {
 public:
  virtual ~QVDataComRequest() = default;
};

class QVDataComResponse {
 public:
  virtual ~QVDataComResponse() = default;
  // Goes to the window as the notification's LPARAM when the request is answered directly.
  int32_t code = 0;
};

}  // namespace zel
