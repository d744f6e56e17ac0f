// Load-time registration of a feature manager: one static object per manager puts a new manager into its fixed
// slot of the dispatcher, before the host can call any export.
//
//   const RegisterManager<QVEarnScanMgr> kRegistration(ManagerSlot::kEarnScan);
#pragma once

#include <memory>

#include "datacom/core/qv_business_manager.h"

namespace zel {

template <class Manager>
class RegisterManager {
 public:
  explicit RegisterManager(ManagerSlot slot) {
    QVBusinessManager::GetInstance().SetManager(slot, std::make_unique<Manager>());
  }
};

}  // namespace zel
