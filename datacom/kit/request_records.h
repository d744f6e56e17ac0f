// The records of one request type as the host program and the fuzz target handle them without knowing their
// types: a parameter block filled from JSON by field name, and the response of a package printed as JSON by field
// name. Built from the records' field tables (record_fields.h). Constants; any thread.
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
#include "datacom/kit/record_fields.h"
#include "platform/com/unknown.h"

namespace zel {

struct RequestRecords {
  int32_t requestType = 0;
  // A new parameter block of the type's request record, filled from the JSON object by field name (fields left
  // out keep their defaults); null, with the reason in `error`, when the object does not fit the record.
  std::shared_ptr<void> (*makeRequest)(const Json::Value& fields, std::string& error) = nullptr;
  // The response that `package` holds, by field name; none when it holds another type.
  std::optional<Json::Value> (*printPackage)(IUnknown* package) = nullptr;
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

}  // namespace detail

template <DescribedRecord Req, DescribedRecord Resp>
constexpr RequestRecords RecordsOf(int32_t request_type) {
  return {request_type, &detail::MakeRequest<Req>, &detail::PrintPackage<Resp>};
}

}  // namespace zel
