#include "datacom/plugin/qv_business_manager.h"

#include "datacom/plugin/data_mgr_access.h"

namespace zel {

namespace {

// What every failed lookup refers to.
const std::string kEmptyUrl;

}  // namespace

QVBusinessManager& QVBusinessManager::GetInstance() {
  static QVBusinessManager instance;
  return instance;
}

QVBusinessManager::QVBusinessManager() = default;

QVBusinessManager::~QVBusinessManager() = default;

void QVBusinessManager::SetManager(ManagerSlot slot, std::unique_ptr<QVBusinessObject> manager) {
  managers_.at(static_cast<size_t>(slot)) = std::move(manager);
}

void QVBusinessManager::RegisterHandler(int32_t request_type, RequestHandler handler) {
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
  for (auto& manager : managers_) manager.reset();
  // The handlers are bound to the managers just freed.
  handlers_.clear();
}

bool QVBusinessManager::Dispatch(QvRequest* request) {
  if (!request) return false;
  auto found = handlers_.find(request->requestType);
  if (found == handlers_.end() || !found->second) return false;
  found->second(request);
  return true;
}

const std::string& QVBusinessManager::GetUrl(std::string_view module, std::string_view name) {
  // A load that throws is not done and runs again on the next lookup.
  std::call_once(urls_loaded_, [this] {
    UrlTableLoad load = LoadUrlConfig(urls_);
    // Said once: every lookup after it gives the empty address.
    if (load.unreadable.empty()) return;
    ComPtr<CDataMgr> data_mgr = GetDataMgr();
    if (data_mgr) data_mgr->ReportUnreadableFile("address table unreadable: " + load.unreadable);
  });
  auto found_module = urls_.find(module);
  if (found_module == urls_.end()) return kEmptyUrl;
  auto found = found_module->second.find(name);
  return found == found_module->second.end() ? kEmptyUrl : found->second;
}

}  // namespace zel
