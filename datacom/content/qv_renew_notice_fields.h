// The field tables of the renewal-notice records: how they print and fill by name (the reminder is decided by the
// parser, not read field by field); and the records of the request type. Constants; any thread.
#pragma once

#include <array>

#include "datacom/include/qv_renew_notice_records.h"
#include "datacom/include/qv_request_types.h"
#include "datacom/kit/record_fields.h"
#include "datacom/kit/request_records.h"

namespace zel {

constexpr auto RecordFields(Tag<QVRenewNoticeRenewQueryRequest>) {
  using R = QVRenewNoticeRenewQueryRequest;
  return std::to_array<FieldRow<R>>({
      Field<&R::courseNos>("courseNos"),
      Field<&R::renewFlag>("renewFlag"),
      Field<&R::scanPageParam1>("scanPageParam1"),
      Field<&R::scanPageParam2>("scanPageParam2"),
  });
}

constexpr auto RecordFields(Tag<QVRenewNoticeRenewQueryInfo>) {
  using R = QVRenewNoticeRenewQueryInfo;
  return std::to_array<FieldRow<R>>({
      Field<&R::remindText>("remindText").ByHand(),
      Field<&R::endTime>("endTime").ByHand(),
      Field<&R::popularizeGroupNo>("popularizeGroupNo").ByHand(),
      Field<&R::discountGuidePrice>("discountGuidePrice").ByHand(),
      Field<&R::scanPageUrl>("scanPageUrl").ByHand(),
      Field<&R::remindType>("remindType").ByHand(),
  });
}

constexpr auto RecordFields(Tag<QVRenewNoticeRenewQueryResponse>) {
  return RequestAndDataFields<QVRenewNoticeRenewQueryResponse>();
}

// The request types with their records.
inline constexpr RequestRecords kRenewNoticeRequestRecords[] = {
    RecordsOf<QVRenewNoticeRenewQueryRequest, QVRenewNoticeRenewQueryResponse>(kRenewNoticeRenewQuery),
};

}  // namespace zel
