// The interfaces of the address table (module key and interface name) that each request type calls, for the host
// program's report of a request sent without an address and for the fuzz target's address table. Constants; any
// thread.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace zel {

struct RequestInterface {
  int32_t requestType = 0;
  std::string_view module;
  std::string_view name;
};

// Type by type; a type that calls one of two interfaces (a stock or an ETF strategy) has a line for each.
std::span<const RequestInterface> AllRequestInterfaces();

// The interfaces that `request_type` may call; none for a type that no manager serves.
std::vector<RequestInterface> FindRequestInterfaces(int32_t request_type);

}  // namespace zel
