// The records of the subscription renewal notices (request type 50057): the host's parameter block, whose layout
// the host shares, and the reminder that reaches its window. Plain values; one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "datacom/include/qv_missing_double.h"
#include "host/datamgr/qv_time_td.h"

namespace zel {

// 50057: the user's right and renewal offer for some courses. Nothing is sent when nobody is signed in.
struct QVRenewNoticeRenewQueryRequest {
  std::vector<std::string> courseNos;
  bool renewFlag = false;
  // UTF-8; the renewal page address's second and third arguments.
  std::string scanPageParam1;
  std::string scanPageParam2;
};

// What the reminder says.
enum RenewRemindType : int32_t {
  kNoReminder = 0,
  // The renewal wording: no permission record.
  kRenewalReminder = 1,
  kPermissionReminder = 2,
};

struct QVRenewNoticeRenewQueryInfo {
  std::wstring remindText;
  QVTimeTD endTime;
  // UTF-8; the offer group of the record used.
  std::string popularizeGroupNo;
  // From a renewal record only.
  double discountGuidePrice = kMissingDouble;
  std::wstring scanPageUrl;
  int32_t remindType = kNoReminder;
};

struct QVRenewNoticeRenewQueryResponse {
  std::shared_ptr<QVRenewNoticeRenewQueryRequest> request;
  std::shared_ptr<QVRenewNoticeRenewQueryInfo> data;
};

}  // namespace zel
