// The records of the club membership: the user's level with its card and rights (50041, asked with
// QVDataComRequest), the unread message count (50042) and the red dot of anything unread (50043): the host's
// parameter blocks, whose layout the host shares, and the responses that reach its windows. Plain values; one
// thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zel {

// 50042.
struct QVClubVipUnreadCountRequest {
  // 0 sends "source" "1" with the count's query; any other value sends no source.
  int32_t sourceFlag = 0;
};

// 50043.
struct QVClubVipRedDotRequest {};

struct QVClubVipRightItem {
  std::wstring name;
  std::wstring icon;
  // Not filled from answers.
  std::wstring spareText1;
  std::wstring spareText2;
  std::wstring spareText3;
  // The answer's "status" is not 0.
  bool status = false;
};

struct QVClubVipPowerMeInfo {
  int32_t myLevelId = 1;
  // The card of the user's level.
  std::wstring title;
  std::wstring desc;
  std::wstring url;
  // The rights of the user's level; none for a level the answer lists no rights for.
  std::vector<QVClubVipRightItem> rights;
};

struct QVClubVipPowerMeResponse {
  std::shared_ptr<QVClubVipPowerMeInfo> data;
};

struct QVClubVipUnreadCountInfo {
  int32_t unreadCount = 0;
};

struct QVClubVipUnreadCountResponse {
  std::shared_ptr<QVClubVipUnreadCountRequest> request;
  std::shared_ptr<QVClubVipUnreadCountInfo> data;
};

struct QVClubVipRedDotResponse {
  std::shared_ptr<QVClubVipRedDotRequest> request;
  bool redDot = false;
};

}  // namespace zel
