// The records of the education navigation (request type 50031, asked without parameters): the response that
// reaches the host's windows. Plain values; one thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zel {

struct QVEDUNavigationLink {
  std::wstring code;
  std::wstring name;
  std::wstring url;
};

struct QVEDUNavigationGroup {
  std::wstring code;
  std::wstring groupName;
  std::vector<QVEDUNavigationLink> groupLists;
};

struct QVEDUNavigationListResponse {
  // The server's result, handed on unjudged.
  int32_t code = 0;
  std::wstring message;
  std::vector<QVEDUNavigationGroup> groups;
};

}  // namespace zel
