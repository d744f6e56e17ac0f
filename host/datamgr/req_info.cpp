/*
 * Clone copies the seven base request words and nothing else; any fields a subclass adds stay as
 * they were.
 */
#include "host/datamgr/req_info.h"

namespace zel {

ReqInfo::ReqInfo() = default;

ReqInfo::~ReqInfo() = default;

void ReqInfo::Clone(const std::shared_ptr<ReqInfo>& source) {
  if (source) Clone(*source);
}

void ReqInfo::Clone(const ReqInfo& source) {
  hostWord1 = source.hostWord1;
  hostWord2 = source.hostWord2;
  window = source.window;
  hostWord3 = source.hostWord3;
  message = source.message;
  requestType = source.requestType;
  hostWord4 = source.hostWord4;
}

}  // namespace zel
