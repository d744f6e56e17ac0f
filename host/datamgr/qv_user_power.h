// One right of the signed-in user as the host's data manager hands it out. Read-only; any thread.
#pragma once

#include <cstdint>
#include <string>

namespace zel {

struct QVUserPowerV2 {
  std::string name;
  // Seconds since the epoch at which the right ends.
  uint32_t expiry = 0;
};

}  // namespace zel
