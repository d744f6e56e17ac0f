// The field tables of the ETF constituent records: how the parser reads them from the answer, and how they print
// and fill by name. Constants; any thread.
#pragma once

#include <array>

#include "datacom/include/qv_etf_members_records.h"
#include "datacom/include/qv_request_types.h"
#include "datacom/kit/record_fields.h"
#include "datacom/kit/request_records.h"

namespace zel {

constexpr auto RecordFields(Tag<QVEtfMembersEtfMemberListRequest>) {
  using R = QVEtfMembersEtfMemberListRequest;
  return std::to_array<FieldRow<R>>({Field<&R::stock>("stock"), Field<&R::compliance>("compliance")});
}

constexpr auto RecordFields(Tag<QVEtfMembersItem>) {
  using R = QVEtfMembersItem;
  return std::to_array<FieldRow<R>>({
      Field<&R::stock>("stock").From("symbol"),
      Field<&R::serialNumber>("serialNumber"),
      Field<&R::secuAbbr>("secuAbbr"),
      Field<&R::ratioInNV>("ratioInNV"),
      Field<&R::lastPx>("lastPx"),
      Field<&R::reportDate>("reportDate"),
      Field<&R::pxChangeRate>("pxChangeRate"),
  });
}

constexpr auto RecordFields(Tag<QVEtfMembersEtfMemberListInfo>) {
  using R = QVEtfMembersEtfMemberListInfo;
  // The payload is the list itself; the date is the first item's.
  return std::to_array<FieldRow<R>>({Field<&R::items>("items").ByHand(), Field<&R::reportDate>("reportDate").ByHand()});
}

constexpr auto RecordFields(Tag<QVEtfMembersEtfMemberListResponse>) {
  return RequestAndDataFields<QVEtfMembersEtfMemberListResponse>();
}

inline constexpr RequestRecords kEtfMembersRequestRecords[] = {
    RecordsOf<QVEtfMembersEtfMemberListRequest, QVEtfMembersEtfMemberListResponse>(kEtfMembersEtfMemberList),
};

}  // namespace zel
