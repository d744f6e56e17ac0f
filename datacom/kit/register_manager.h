// Registration of a feature manager: one static object per manager puts a new manager into its fixed slot of the
// dispatcher at load time, before the host can call any export; the manager's Init then registers its handlers.
//
//   const RegisterManager<QVEarnScanMgr> kRegistration(ManagerSlot::kEarnScan);
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <type_traits>

#include "datacom/plugin/qv_business_manager.h"

namespace zel {

template <class Manager>
class RegisterManager {
 public:
  explicit RegisterManager(ManagerSlot slot) {
    QVBusinessManager::GetInstance().SetManager(slot, std::make_unique<Manager>());
  }
};

// A request type and the manager's handler for it.
template <class Manager>
struct HandlerEntry {
  int32_t requestType;
  void (Manager::*handler)(QvRequest* request);
};

// Registers each handler bound to `manager`, in table order.
template <class Manager>
void RegisterHandlers(Manager* manager, std::span<const HandlerEntry<std::type_identity_t<Manager>>> handlers) {
  for (const HandlerEntry<Manager>& entry : handlers) {
    QVBusinessManager::GetInstance().RegisterHandler(entry.requestType, std::bind_front(entry.handler, manager));
  }
}

}  // namespace zel
