// The observer through which the host's data manager hands requests to a plug-in. The host calls it on the
// thread on which it dispatches.
#pragma once

#include <cstdint>

#include "host/datamgr/qv_request.h"

namespace zel {

// The kind under which an observer registers with the host's data manager.
enum class QVManagerType : int32_t {
  kDataCom = 10,
};

class QVDataMgrObject {
 public:
  virtual ~QVDataMgrObject() = default;
  virtual void Init() = 0;
  virtual void UnInit() = 0;
  // True when the observer took the request.
  virtual bool Dispatch(QvRequest*) { return false; }
};

}  // namespace zel
