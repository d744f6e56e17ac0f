// Every request type of the data component with its records, for the host program (--print-records, --request
// TYPE=JSON) and the fuzz target. Constants; any thread.
#pragma once

#include <cstdint>
#include <span>

#include "datacom/kit/request_records.h"

namespace zel {

// Every manager's request types, manager by manager.
std::span<const RequestRecords> AllRequestRecords();

// The records of `request_type`; null for a type that no manager serves.
const RequestRecords* FindRequestRecords(int32_t request_type);

}  // namespace zel
