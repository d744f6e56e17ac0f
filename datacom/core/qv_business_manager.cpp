/*
 * Keeps the feature managers in fixed slots and a map from request type to handler, both owned by
 * one static instance. Init registers the dispatcher as the host's data-com observer, then starts
 * each filled slot. Dispatch runs the handler of a request's type. UnInit stops the managers,
 * frees them and drops the handlers.
 */
#include "datacom/core/qv_business_manager.h"

#include "datacom/core/data_mgr_access.h"

namespace zel {

QVBusinessManager& QVBusinessManager::GetInstance() {
  static QVBusinessManager instance;
  return instance;
}

QVBusinessManager::QVBusinessManager() = default;

QVBusinessManager::~QVBusinessManager() = default;

void QVBusinessManager::SetManager(ManagerSlot slot, std::unique_ptr<QVBusinessObject> manager) {
  // at() throws std::out_of_range for a slot beyond the array.
  managers_.at(static_cast<size_t>(slot)) = std::move(manager);
}

void QVBusinessManager::RegisterHandler(int32_t request_type, RequestHandler handler) {
  // A second registration for the same type replaces the first.
  handlers_[request_type] = std::move(handler);
}

void QVBusinessManager::Init() {
  ComPtr<CDataMgr> data_mgr = GetDataMgr();
  if (data_mgr) data_mgr->RegisterObserverItem(QVManagerType::kDataCom, this);
  for (auto& manager : managers_) {
    if (manager) manager->Init();
  }
}

void QVBusinessManager::UnInit() {
  for (auto& manager : managers_) {
    if (manager) manager->UnInit();
  }
  // Every manager is shut down before any is freed.
  for (auto& manager : managers_) manager.reset();
  // The handlers are bound to the managers just freed.
  handlers_.clear();
}

bool QVBusinessManager::Dispatch(QvRequest* request) {
  if (!request) return false;
  auto found = handlers_.find(request->requestType);
  // A registered but empty handler counts as none.
  if (found == handlers_.end() || !found->second) return false;
  found->second(request);
  return true;
}

}  // namespace zel
