// The signed-in user's group identifiers and rights, asked of the host's data manager for the length of one
// call. Any thread.
#pragma once

#include <memory>
#include <string>

#include "host/datamgr/qv_user_power.h"

namespace zel {

// The server form of a user-group identifier; empty without a data manager or when the host knows none.
std::string ConvertUserGroupID(const std::string& group_id);

// Whether the user holds `right`; false (not held) without a data manager, with `power` left as it was.
// Otherwise `power` (if given) receives the right's record when the host has one.
bool GetUserPower(const std::string& right, std::shared_ptr<const QVUserPowerV2>* power);

}  // namespace zel
