// The data component's dispatcher: the feature managers in their fixed slots, the table from request-type
// number to handler, and the interface address table. Init, UnInit and RegisterHandler run on the host's thread
// while it dispatches nothing; Dispatch runs on the host's dispatching thread and takes no lock; GetUrl from any
// thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "datacom/plugin/qv_business_object.h"
#include "datacom/plugin/url_table.h"
#include "host/datamgr/qv_data_mgr_object.h"
#include "host/datamgr/qv_request.h"

namespace zel {

// The managers' slots, in the order in which Init and UnInit visit them.
enum class ManagerSlot : size_t {
  kEarnScan,
  kCorePool,
  kHeatRank,
  kMultiScreen,
  kStratPool,
  kCourseAdv,
  kThemeTrack,
  kTierPlan,
  kQuantPlan,
  kSelfNote,
  kColumn,
  kEduNav,
  kClubVip,
  kSignalPool,
  kTopSeats,
  kLimitWatch,
  kRenewNotice,
  kEtfMembers,
  kPcAdv,
};

inline constexpr size_t kManagerSlotCount = static_cast<size_t>(ManagerSlot::kPcAdv) + 1;

using RequestHandler = std::function<void(QvRequest* request)>;

class QVBusinessManager : public QVDataMgrObject {
 public:
  // Built on first use, from any thread.
  static QVBusinessManager& GetInstance();

  ~QVBusinessManager() override;
  QVBusinessManager(const QVBusinessManager&) = delete;
  QVBusinessManager& operator=(const QVBusinessManager&) = delete;

  // Load time: puts `manager` into its slot, in place of any manager there.
  void SetManager(ManagerSlot slot, std::unique_ptr<QVBusinessObject> manager);

  // Stores `handler` under `request_type`, in place of any handler there.
  void RegisterHandler(int32_t request_type, RequestHandler handler);

  // Registers with the host's data manager (when there is one) and lets every manager register its request
  // types. May run again: each run registers once more, and each number keeps one handler.
  void Init() override;
  // Shuts the managers down, frees them and forgets their handlers, so that every request is declined from
  // then on.
  void UnInit() override;
  // Hands `request` to the handler of its type; false when there is none.
  bool Dispatch(QvRequest* request) override;

  // The address of interface `name` of module `module`, or the one shared empty address when the table has none.
  // The first call of the process loads the table (and makes the host executable's folder the current
  // directory); a failed load is not tried again.
  const std::string& GetUrl(std::string_view module, std::string_view name);

 private:
  QVBusinessManager();

  std::once_flag urls_loaded_;
  UrlTable urls_;
  std::map<int32_t, RequestHandler> handlers_;
  std::array<std::unique_ptr<QVBusinessObject>, kManagerSlotCount> managers_;
};

}  // namespace zel
