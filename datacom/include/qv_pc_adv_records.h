// The records of the client advert display (request type 50059 and the named query "QVPcAdvDisplayRequest"):
// whether the client shows its advert and where the advert page is. Plain values; one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace zel {

// The name under which the host asks the named query.
inline constexpr char kPcAdvDisplayQuery[] = "QVPcAdvDisplayRequest";

// Asks for the advert display; carries nothing.
struct QVPcAdvDisplayRequest {};

struct QVPcAdvDisplayInfo {
  int32_t displayFlag = 0;
  std::wstring displayUrl;
};

struct QVPcAdvDisplayResponse {
  std::shared_ptr<QVPcAdvDisplayInfo> data;
};

}  // namespace zel
