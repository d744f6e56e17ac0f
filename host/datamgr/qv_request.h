// The host's request record: which window asks for which request type, with which parameters. The host owns it;
// the data component reads it only during the call that hands it over, on the host's dispatching thread.
#pragma once

#include <cstdint>

namespace zel {

struct QvRequest {
  uint32_t hostWord1 = 0;
  uint32_t hostWord2 = 0;
  // The asking window; the data component only hands it back with the notification.
  void* window = nullptr;
  uint32_t hostWord3 = 0;
  uint32_t hostWord4 = 0;
  // 50001 to 50039 and 50041 to 50059.
  int32_t requestType = 0;
  // The typed parameter block of the request type; null asks for that record's defaults.
  const void* parameters = nullptr;
  // Not read by the data component.
  uint32_t hostWord5 = 0;
  // The message with which the window is notified.
  uint32_t message = 0;
};

}  // namespace zel
