#include "datacom/kit/strategy_list.h"

#include <cstdint>
#include <memory>

#include "datacom/kit/answer_reading.h"
#include "datacom/kit/user_rights.h"

namespace zel {

const Json::Value* LocalStrategyEntries(const Json::Value& root) {
  if (!root.isObject()) return nullptr;
  const Json::Value& list = Member(root, "list");
  return list.isArray() && !list.empty() ? &list : nullptr;
}

ProductRight LookUpProductRight(const std::string& power) {
  std::shared_ptr<const QVUserPowerV2> record;
  ProductRight right;
  right.held = GetUserPower(power, &record);
  // The end is an unsigned count of seconds: widened without sign, it never lies before 1970.
  if (record) right.expiry = QVTimeTD(static_cast<int64_t>(record->expiry));
  return right;
}

}  // namespace zel
