// The records of the column area: the live bar (request type 50030), the column menu (50039) and the named query
// "QVColumnDynaRequest", which answers the menu last cached: the answers that reach the host's windows and its
// query. Both request types take the empty QVDataComRequest. Plain values; one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zel {

// The name under which the host asks the named query.
inline constexpr char kColumnDynaQuery[] = "QVColumnDynaRequest";

// One entry of the live bar.
struct LiveStreamBarItem {
  std::wstring relName;
  // UTF-8.
  std::string teacherIpColumnPageJumpUrl;
  // "needlogin=%d;" with the login flag (1 when the answer gives none).
  std::wstring needLoginText;
  // No answer fills it.
  std::string extraText;
};

// 50030.
struct RspLiveStreamBarData {
  std::vector<LiveStreamBarItem> items;
};

// One menu node with its children, in answer order.
struct QVColumnDyna {
  std::wstring menuCode;
  std::wstring menuName;
  std::wstring pageUrl;
  std::wstring iconUrl;
  // "needlogin=%d;" with the login flag (1 when the answer gives none).
  std::wstring needLoginText;
  // The menu name when the answer gives none.
  std::wstring showName;
  uint32_t sort = 0;
  uint32_t level = 0;
  uint32_t showChild = 0;
  std::wstring primaryColor;
  std::wstring secondaryColor;
  std::vector<std::shared_ptr<QVColumnDyna>> children;
};

// 50039 and the named query: the top-level menu nodes.
struct QVColumnDynaResponse {
  std::vector<std::shared_ptr<QVColumnDyna>> items;
};

// The named query's question; nothing of it is read.
struct QVColumnDynaRequest {};

}  // namespace zel
