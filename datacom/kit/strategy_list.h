// The local strategy list files that the address table names (module "quantplan" or "tierplan", name "list"),
// whose products are matched against the signed-in user's rights. Any thread; the rights are asked of the host's
// data manager on each call.
#pragma once

#include <json/json.h>

#include <optional>
#include <string>

#include "host/datamgr/qv_time_td.h"

namespace zel {

// The products of a list file's root: its "list" when the root is an object and "list" an array with at least one
// element; null otherwise.
const Json::Value* LocalStrategyEntries(const Json::Value& root);

// The user's right to one product.
struct ProductRight {
  bool held = false;
  // When the right ends; none when the host gave no record of it, whether it is held or not.
  std::optional<QVTimeTD> expiry;
};

// Asks the host whether the user holds `power`; not held without a data manager.
ProductRight LookUpProductRight(const std::string& power);

}  // namespace zel
