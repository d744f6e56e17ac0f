/*
 * Finds an answer's payload under its envelope and checks the payload's JSON type. OpenAnswer in
 * the header calls Payload first, then uses PayloadFits to decide whether to return the payload.
 */
#include "datacom/kit/answer_opening.h"

namespace zel {

const Json::Value* Payload(const Json::Value& root, Envelope envelope) {
  if (envelope == Envelope::kRoot) return &root;
  // A null or non-object root has no envelope member, so it gets nullptr before Member could throw
  // on an array, number or text.
  if (!root.isObject()) return nullptr;
  switch (envelope) {
    case Envelope::kData:
      return &Member(root, "data");
    case Envelope::kResObject:
      return &Member(root, "resObject");
    case Envelope::kDataUpper:
      return &Member(root, "Data");
    case Envelope::kRoot:
      break;
  }
  return nullptr;
}

bool PayloadFits(const Json::Value& payload, PayloadType type) {
  switch (type) {
    case PayloadType::kObject:
      return payload.isObject();
    case PayloadType::kArray:
      return payload.isArray();
    case PayloadType::kObjectOrArray:
      return payload.isObject() || payload.isArray();
  }
  return false;
}

}  // namespace zel
