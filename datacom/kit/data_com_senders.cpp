/*
 * Each sender looks up the host's data manager at call time and forwards the request to the
 * matching member function through one shared helper.
 */
#include "datacom/kit/data_com_senders.h"

#include "datacom/plugin/data_mgr_access.h"

namespace zel {

namespace {

using Sender = void (CDataMgr::*)(std::shared_ptr<ParamReqInfo>);

void SendThrough(Sender sender, std::shared_ptr<ParamReqInfo> request) {
  ComPtr<CDataMgr> data_mgr = GetDataMgr();
  // Calls through the member pointer; without a data manager the request is released without being
  // sent.
  if (data_mgr) (data_mgr.get()->*sender)(std::move(request));
}

}  // namespace

void CreateGetInterface(std::shared_ptr<ParamReqInfo> request) {
  SendThrough(&CDataMgr::CreateGetInterface, std::move(request));
}

void CreateGetInterfaceSync(std::shared_ptr<ParamReqInfo> request) {
  SendThrough(&CDataMgr::CreateGetInterfaceSync, std::move(request));
}

void CreatePostInterface(std::shared_ptr<ParamReqInfo> request) {
  SendThrough(&CDataMgr::CreatePostInterface, std::move(request));
}

void CreatePostInfoCenter(std::shared_ptr<ParamReqInfo> request) {
  SendThrough(&CDataMgr::CreatePostInfoCenter, std::move(request));
}

}  // namespace zel
