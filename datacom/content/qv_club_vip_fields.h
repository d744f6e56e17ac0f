// The field tables of the club membership records: how the parsers read them from the answers, and how they print
// and fill by name; and the records of each request type. Constants; any thread.
#pragma once

#include <array>

#include "datacom/include/qv_club_vip_records.h"
#include "datacom/include/qv_data_com_records.h"
#include "datacom/include/qv_request_types.h"
#include "datacom/kit/record_fields.h"
#include "datacom/kit/request_records.h"

namespace zel {

constexpr auto RecordFields(Tag<QVClubVipUnreadCountRequest>) {
  using R = QVClubVipUnreadCountRequest;
  return std::to_array<FieldRow<R>>({Field<&R::sourceFlag>("sourceFlag")});
}

constexpr auto RecordFields(Tag<QVClubVipRedDotRequest>) { return std::array<FieldRow<QVClubVipRedDotRequest>, 0>{}; }

constexpr auto RecordFields(Tag<QVClubVipRightItem>) {
  using R = QVClubVipRightItem;
  return std::to_array<FieldRow<R>>({
      Field<&R::name>("name"),
      Field<&R::icon>("icon"),
      Field<&R::spareText1>("spareText1").ByHand(),
      Field<&R::spareText2>("spareText2").ByHand(),
      Field<&R::spareText3>("spareText3").ByHand(),
      Field<&R::status>("status").Read(IntNotZero{}),
  });
}

// The card's texts and the rights belong to the user's level: the parser finds them.
constexpr auto RecordFields(Tag<QVClubVipPowerMeInfo>) {
  using R = QVClubVipPowerMeInfo;
  return std::to_array<FieldRow<R>>({
      Field<&R::myLevelId>("myLevelId").From("my_level_id").Read(Default<1>{}),
      Field<&R::title>("title").ByHand(),
      Field<&R::desc>("desc").ByHand(),
      Field<&R::url>("url").ByHand(),
      Field<&R::rights>("rights").ByHand(),
  });
}

constexpr auto RecordFields(Tag<QVClubVipPowerMeResponse>) { return DataFields<QVClubVipPowerMeResponse>(); }

constexpr auto RecordFields(Tag<QVClubVipUnreadCountInfo>) {
  using R = QVClubVipUnreadCountInfo;
  return std::to_array<FieldRow<R>>({Field<&R::unreadCount>("unreadCount")});
}

constexpr auto RecordFields(Tag<QVClubVipUnreadCountResponse>) {
  return RequestAndDataFields<QVClubVipUnreadCountResponse>();
}

constexpr auto RecordFields(Tag<QVClubVipRedDotResponse>) {
  using R = QVClubVipRedDotResponse;
  return std::to_array<FieldRow<R>>({Field<&R::request>("request"), Field<&R::redDot>("redDot").ByHand()});
}

// The request types with their records.
inline constexpr RequestRecords kClubVipRequestRecords[] = {
    RecordsOf<QVDataComRequest, QVClubVipPowerMeResponse>(kClubVipPowerMe),
    RecordsOf<QVClubVipUnreadCountRequest, QVClubVipUnreadCountResponse>(kClubVipUnreadCount),
    RecordsOf<QVClubVipRedDotRequest, QVClubVipRedDotResponse>(kClubVipRedDot),
};

}  // namespace zel
