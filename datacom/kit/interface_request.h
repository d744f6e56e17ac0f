// The handler steps that every feature manager shares: make the typed request for the host's request, take the
// interface's address from the address table, add the parameters, send. Handlers run on the host's dispatching
// thread.
//
//   void QVEarnScanMgr::OnIndexRequest(QvRequest* source) {
//     SendInterfaceRequest(source, &QVEarnScanMgr::ParseIndex, {"earnscan", "index"},
//                          [](QVEarnScanIndexRequest& asked) { return QueryParams{{"timePeriod", asked.timePeriod}};
//                          });
//   }
#pragma once

#include <json/json.h>

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "datacom/kit/data_com_request.h"
#include "datacom/plugin/qv_business_manager.h"
#include "host/datamgr/param_req_info.h"
#include "host/datamgr/qv_request.h"

namespace zel {

// The four senders of the host's data manager.
enum class SendMethod {
  kGet,
  // Returns once the completion has run.
  kGetSync,
  kPost,
  // A POST to the information centre.
  kPostInfoCenter,
};

// Which interface of the address table a handler calls, and how.
struct InterfaceCall {
  std::string_view module;
  std::string_view name;
  SendMethod method = SendMethod::kGet;
  NotifyMode notify = NotifyPackaged;
};

// One parameter as a handler lists it: a text, an integer as decimal text, a bool as "1" or "0", or nothing, which
// leaves the parameter out.
struct QueryParam {
  QueryParam(const char* key, std::string value) : key(key), value(std::move(value)) {}
  QueryParam(const char* key, const char* value) : key(key), value(std::string(value)) {}
  QueryParam(const char* key, std::optional<std::string> value) : key(key), value(std::move(value)) {}
  QueryParam(const char* key, bool value) : key(key), value(value ? "1" : "0") {}
  template <std::integral Integer>
  requires(!std::same_as<Integer, bool>) QueryParam(const char* key, Integer value)
      : key(key), value(std::to_string(value)) {}

  const char* key;
  std::optional<std::string> value;
};

using QueryParams = std::vector<QueryParam>;

// Adds the parameters that have a value, in order.
void AddParams(ParamReqInfo& request, const QueryParams& params);

// Hands `request` to the data manager's sender for `method`.
void Send(std::shared_ptr<ParamReqInfo> request, SendMethod method);

// A manager's parser: fills the response from the answer's JSON root.
template <class Req, class Resp>
using ParserFunction = void (*)(std::shared_ptr<Req>& request, Resp& response, const Json::Value& root);

// Sends the request of `source` to `call`'s interface, with what `prepare` adds. `prepare` receives the typed
// request, which it may correct before the parser sees it, and either returns the parameters or, taking the
// interface request as its second argument, sets whatever else its interface needs (body, options, cache).
template <class Req, class Resp, class Prepare>
void SendInterfaceRequest(const QvRequest* source, ParserFunction<Req, Resp> parser, const InterfaceCall& call,
                          Prepare prepare) {
  auto request = std::make_shared<DataComRequest<Req, Resp>>(parser, source, call.notify);
  request->url = QVBusinessManager::GetInstance().GetUrl(call.module, call.name);
  // A request without a host request has no typed one: it sends the defaults.
  Req defaults{};
  Req& asked = request->request ? *request->request : defaults;
  if constexpr (std::invocable<Prepare&, Req&, DataComRequest<Req, Resp>&>) {
    prepare(asked, *request);
  } else {
    AddParams(*request, prepare(asked));
  }
  Send(std::move(request), call.method);
}

// The same for an interface without parameters.
template <class Req, class Resp>
void SendInterfaceRequest(const QvRequest* source, ParserFunction<Req, Resp> parser, const InterfaceCall& call) {
  SendInterfaceRequest(source, parser, call, [](Req&) { return QueryParams{}; });
}

}  // namespace zel
