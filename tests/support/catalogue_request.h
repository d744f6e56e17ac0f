// A parameter block made as the host program makes one for --request TYPE=JSON: from JSON text by field name,
// through the request catalogue. The test's thread only.
#pragma once

#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdint>
#include <memory>
#include <string>

#include "datacom/records/request_catalogue.h"

namespace zel {

// The block of `request_type` filled from `json`; null, with a test failure that says why, when the catalogue has
// no records for the type, the text is no JSON or the record does not take it.
inline std::shared_ptr<void> RequestFromJson(int32_t request_type, const std::string& json) {
  const RequestRecords* records = FindRequestRecords(request_type);
  if (!records) {
    ADD_FAILURE() << "no records for request type " << request_type;
    return nullptr;
  }
  Json::Value fields;
  if (!Json::Reader().parse(json, fields)) {
    ADD_FAILURE() << "not JSON: " << json;
    return nullptr;
  }
  std::string error;
  std::shared_ptr<void> block = records->makeRequest(fields, error);
  EXPECT_TRUE(block) << error;
  return block;
}

}  // namespace zel
