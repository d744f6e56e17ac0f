/*
 * Helpers behind the request templates: adding parameters, compact JSON bodies, dispatch to the
 * four senders, and the signed-in check that needsUser relies on.
 */
#include "datacom/kit/interface_request.h"

#include "datacom/kit/data_com_senders.h"
#include "host/datamgr/qv_base_data.h"

namespace zel {

void AddParams(ParamReqInfo& request, const QueryParams& params) {
  for (const QueryParam& param : params) {
    if (param.value) request.AddParam(param.key, *param.value);
  }
}

std::string JsonBodyText(const Json::Value& body) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, body);
}

void Send(std::shared_ptr<ParamReqInfo> request, SendMethod method) {
  // There is no default: a method value outside the four sends nothing.
  switch (method) {
    case SendMethod::kGet:
      CreateGetInterface(std::move(request));
      return;
    case SendMethod::kGetSync:
      CreateGetInterfaceSync(std::move(request));
      return;
    case SendMethod::kPost:
      CreatePostInterface(std::move(request));
      return;
    case SendMethod::kPostInfoCenter:
      CreatePostInfoCenter(std::move(request));
      return;
  }
}

bool HasSignedInUser() { return !QVBaseData::GetUserID().empty(); }

}  // namespace zel
