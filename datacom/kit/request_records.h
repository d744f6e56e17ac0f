// The records of one request type as the host program and the fuzz target handle them without knowing their
// types: a parameter block filled from JSON by field name, the response of a package printed as JSON by field
// name, and what the typed request of an exchange holds beyond the host's record. Built from the records' field
// tables (record_fields.h). Constants; any thread.
//
// Each manager lists its request types once, beside its field tables:
//
//   inline constexpr RequestRecords kEarnScanRequestRecords[] = {
//       RecordsOf<QVEarnScanTopRequest, QVEarnScanTopResponse>(kEarnScanTop), ...};
#pragma once

#include <json/json.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "datacom/include/c_packager.h"
#include "datacom/kit/data_com_request.h"
#include "datacom/kit/record_fields.h"
#include "host/datamgr/param_req_info.h"
#include "platform/com/unknown.h"

namespace zel {

// The typed request's own settings, which the host's record of an exchange does not carry.
struct ExchangeSettings {
  int32_t notifyMode = NotifyPackaged;
  int32_t cacheMode = CacheNone;
  std::wstring cacheKey;
};

struct RequestRecords {
  int32_t requestType = 0;
  // A new parameter block of the type's request record, filled from the JSON object by field name (fields left
  // out keep their defaults); null, with the reason in `error`, when the object does not fit the record.
  std::shared_ptr<void> (*makeRequest)(const Json::Value& fields, std::string& error) = nullptr;
  // The response that `package` holds, by field name; none when it holds another type.
  std::optional<Json::Value> (*printPackage)(IUnknown* package) = nullptr;
  // The settings of an exchange that a handler of this type sent; none when it is no typed request of the type.
  std::optional<ExchangeSettings> (*exchangeSettings)(const ParamReqInfo& exchange) = nullptr;
};

namespace detail {

template <class Req>
std::shared_ptr<void> MakeRequest(const Json::Value& fields, std::string& error) {
  auto request = std::make_shared<Req>();
  if (!FillRecord(fields, *request, error)) return nullptr;
  return request;
}

template <class Resp>
std::optional<Json::Value> PrintPackage(IUnknown* package) {
  auto* packager = dynamic_cast<CPackager<Resp>*>(package);
  if (!packager) return std::nullopt;
  return ToJson(packager->response);
}

template <class Req, class Resp>
std::optional<ExchangeSettings> SettingsOf(const ParamReqInfo& exchange) {
  auto* typed = dynamic_cast<const DataComRequest<Req, Resp>*>(&exchange);
  if (!typed) return std::nullopt;
  return ExchangeSettings{typed->notifyMode, typed->cacheMode, typed->cacheKey};
}

}  // namespace detail

template <DescribedRecord Req, DescribedRecord Resp>
constexpr RequestRecords RecordsOf(int32_t request_type) {
  return {request_type, &detail::MakeRequest<Req>, &detail::PrintPackage<Resp>, &detail::SettingsOf<Req, Resp>};
}

}  // namespace zel
