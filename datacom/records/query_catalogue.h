// Every synchronous named query of the data component with its records, for the host program (--query
// NAME=JSON). Constants; any thread.
#pragma once

#include <string_view>

#include "datacom/kit/named_query_records.h"

namespace zel {

// The records of the query named `name`; null for a name that no manager answers.
const NamedQueryRecords* FindNamedQueryRecords(std::string_view name);

}  // namespace zel
