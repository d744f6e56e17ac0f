// The host's data manager for the length of one operation. Any thread.
#pragma once

#include "host/datamgr/c_data_mgr.h"
#include "platform/com/com_ptr.h"

namespace zel {

// Null when the host has no environment, or its environment no data manager. Taken anew for every operation
// and never kept, because the host may replace it.
ComPtr<CDataMgr> GetDataMgr();

}  // namespace zel
