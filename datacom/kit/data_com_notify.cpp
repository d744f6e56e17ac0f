#include "datacom/kit/data_com_notify.h"

#include "datacom/plugin/data_mgr_access.h"
#include "host/environment/c_global_env.h"

namespace zel {

void NotifyDataArrival(intptr_t lparam, std::shared_ptr<ReqInfo> request) {
  if (!request) return;
  ComPtr<CDataMgr> data_mgr = GetDataMgr();
  if (!data_mgr) return;
  data_mgr->NotifyDataArrival(request->window, request->message, request->requestType, lparam);
}

void NotifyPackagedData(IUnknown* package, std::shared_ptr<ReqInfo> request) {
  if (!package || !request) return;
  ComPtr<CGlobalEnv> env = CGlobalEnv::GetGlobalEnv();
  // A package that no window will be told of would stay with the environment for nothing.
  if (!env || !GetDataMgr()) return;
  NotifyDataArrival(env->AddPackage(package), std::move(request));
}

void ReportFailedAnswer(const ParamReqInfo& request, std::string cause) {
  ComPtr<CDataMgr> data_mgr = GetDataMgr();
  if (data_mgr) data_mgr->ReportFailedAnswer(request, std::move(cause));
}

}  // namespace zel
