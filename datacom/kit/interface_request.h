// The handler steps that every feature manager shares: decline when the request may not go, make the typed
// request for the host's request, take the interface's address from the address table, add the parameters or a
// body, set the data manager's options and the cache, send. Handlers run on the host's dispatching thread.
//
//   void QVEarnScanMgr::OnIndexRequest(QvRequest* source) {
//     SendInterfaceRequest(source, &ParseIndex, {"earnscan", "index"}, [](QVEarnScanIndexRequest& asked) {
//       return QueryParams{{"timePeriod", asked.timePeriod}};
//     });
//   }
//
// `prepare` runs after the address lookup and receives the typed request, which it may correct before the parser
// sees it. It returns the parameters (QueryParams), or std::optional<QueryParams> where std::nullopt declines, or
// takes a RequestSetup as its second argument to set a body, options or the cache.
#pragma once

#include <json/json.h>

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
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
  NotifyMode notify = NotifyMode::NotifyPackaged;
  // Declines before anything else (no request, no address lookup) when nobody is signed in.
  bool needsUser = false;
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
  template <std::integral Integer>
  requires(!std::same_as<Integer, bool>) QueryParam(const char* key, std::optional<Integer> value) : key(key) {
    if (value) this->value = std::to_string(*value);
  }

  const char* key;
  std::optional<std::string> value;
};

using QueryParams = std::vector<QueryParam>;

// Adds the parameters that have a value, in order.
void AddParams(ParamReqInfo& request, const QueryParams& params);

// `body` as compact JSON text, UTF-8 unescaped.
std::string JsonBodyText(const Json::Value& body);

// Hands `request` to the data manager's sender for `method`.
void Send(std::shared_ptr<ParamReqInfo> request, SendMethod method);

// Whether somebody is signed in (the host knows a user id).
bool HasSignedInUser();

// What a handler's prepare step sets on the request it sends.
template <class Req, class Resp>
class RequestSetup {
 public:
  explicit RequestSetup(DataComRequest<Req, Resp>& request) : request_(request) {}

  void Add(const QueryParams& params) { AddParams(request_, params); }
  // The raw JSON body that a POST sends.
  void SetBody(const Json::Value& body) { request_.body = JsonBodyText(body); }
  // A body whose text the interface fixes beyond what a JSON writer gives.
  void SetBodyText(std::string text) { request_.body = std::move(text); }
  // The data manager's first and second option words (defaults 4 and 0).
  void SetFirstOption(int32_t word) { request_.firstOption = word; }
  void SetSecondOption(int32_t word) { request_.secondOption = word; }
  // Keeps the raw answer under `key` in the store that `mode` names, before it is parsed, or only once it was
  // read whole (and then what `kept` gives of it, when given).
  void SetCache(CacheMode mode, std::wstring key, CacheWhen when = CacheWhen::kAlways, KeptAnswer kept = nullptr) {
    request_.cacheMode = mode;
    request_.cacheKey = std::move(key);
    request_.cacheWhen = when;
    request_.keptAnswer = kept;
  }
  DataComRequest<Req, Resp>& request() { return request_; }

 private:
  DataComRequest<Req, Resp>& request_;
};

// A manager's parser: fills the response from the answer's JSON root.
template <class Req, class Resp>
using ParserFunction = void (*)(std::shared_ptr<Req>& request, Resp& response, const Json::Value& root);

namespace detail {

template <class Req, class Resp, class Choose, class Prepare>
void SendChosen(const QvRequest* source, ParserFunction<Req, Resp> parser, Choose choose, Prepare prepare) {
  // A request without a host request has no typed one: it sends the defaults.
  Req defaults{};
  const Req* given = source && source->parameters ? static_cast<const Req*>(source->parameters) : &defaults;
  InterfaceCall given_call = choose(*given);
  if (given_call.needsUser && !HasSignedInUser()) return;
  auto request = std::make_shared<DataComRequest<Req, Resp>>(parser, source, given_call.notify);
  Req& asked = request->request ? *request->request : defaults;
  InterfaceCall call = choose(asked);
  request->url = QVBusinessManager::GetInstance().GetUrl(call.module, call.name);
  if constexpr (std::invocable<Prepare&, Req&, RequestSetup<Req, Resp>&>) {
    RequestSetup<Req, Resp> setup(*request);
    prepare(asked, setup);
  } else if constexpr (std::same_as<std::invoke_result_t<Prepare&, Req&>, std::optional<QueryParams>>) {
    std::optional<QueryParams> params = prepare(asked);
    if (!params) return;
    AddParams(*request, *params);
  } else {
    AddParams(*request, prepare(asked));
  }
  Send(std::move(request), call.method);
}

}  // namespace detail

// Sends the request of `source` to the interface that `call` names, with what `prepare` adds (see above).
template <class Req, class Resp, class Prepare>
void SendInterfaceRequest(const QvRequest* source, ParserFunction<Req, Resp> parser, const InterfaceCall& call,
                          Prepare prepare) {
  detail::SendChosen(
      source, parser, [&call](const Req&) { return call; }, std::move(prepare));
}

// The same with the interface that `choose` picks for the typed request (the corrected one when prepare corrects
// it; the preconditions and the notify mode are taken from the request as the host gave it).
template <class Req, class Resp, class Prepare>
void SendInterfaceRequest(const QvRequest* source, ParserFunction<Req, Resp> parser,
                          InterfaceCall (*choose)(const std::type_identity_t<Req>& asked), Prepare prepare) {
  detail::SendChosen(source, parser, choose, std::move(prepare));
}

// The same for an interface without parameters.
template <class Req, class Resp>
void SendInterfaceRequest(const QvRequest* source, ParserFunction<Req, Resp> parser, const InterfaceCall& call) {
  SendInterfaceRequest(source, parser, call, [](Req&) { return QueryParams{}; });
}

}  // namespace zel
