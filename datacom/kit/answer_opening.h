// The opening that every parser shares: echo the typed request into the response, find the payload under the
// answer's envelope, require its JSON type, create the Info record, fill it. A manager names its answer's form
// as an AnswerForm and supplies only its fill. Parsers run on the thread that delivers the completion.
//
//   void QVEarnScanMgr::ParseIndex(std::shared_ptr<QVEarnScanIndexRequest>& request,
//                                  QVEarnScanIndexResponse& response, const Json::Value& root) {
//     ParseAnswer(request, response, root, kDataObject);  // the Info record's field table fills it
//   }
#pragma once

#include <json/json.h>

#include <concepts>
#include <memory>
#include <string_view>

#include "datacom/kit/answer_reading.h"
#include "datacom/kit/record_fields.h"

namespace zel {

// Where an answer's payload lies.
enum class Envelope {
  kData,       // "data"
  kResObject,  // "resObject"
  kDataUpper,  // "Data"
  kRoot,       // the root itself, of whatever type
};

// The JSON type the payload must have before the Info record is created.
enum class PayloadType {
  kObject,
  kArray,
  kObjectOrArray,
};

// When the Info record is created.
enum class InfoCreation {
  // Once the payload has its type.
  kWhenPayloadFits,
  // Once the root is an object, whatever the payload.
  kWhenRootIsObject,
};

// An answer's form: each quirk of an interface is one named member.
struct AnswerForm {
  Envelope envelope = Envelope::kData;
  PayloadType payload = PayloadType::kObject;
  InfoCreation info = InfoCreation::kWhenPayloadFits;
  // Responses with a `request` member get the typed request first, whatever the answer.
  bool echoRequest = true;
  // The response's own fields with a reader in its field table ("resCode" and "resMessage", or "code" and
  // "message") are read from an object root first, whatever they say.
  bool rootFields = false;
};

inline constexpr AnswerForm kDataObject{};
inline constexpr AnswerForm kDataArray{.payload = PayloadType::kArray};
// The Info record for any object root, whatever lies under "data".
inline constexpr AnswerForm kDataOfObjectRoot{.info = InfoCreation::kWhenRootIsObject};

// The envelope's member of an object root (null when missing); nullptr when the root is not an object. The root
// itself for kRoot.
const Json::Value* Payload(const Json::Value& root, Envelope envelope);

// Whether `payload` has the type that `type` asks for.
bool PayloadFits(const Json::Value& payload, PayloadType type);

// The opening steps; the payload when it fits, else nullptr. `response.data` is a new Info record whenever the
// form's creation rule holds, in place of whatever it held.
template <class Req, class Resp>
const Json::Value* OpenAnswer(std::shared_ptr<Req>& request, Resp& response, const Json::Value& root,
                              const AnswerForm& form) {
  if constexpr (requires { response.request = request; }) {
    if (form.echoRequest) response.request = request;
  }
  const Json::Value* payload = Payload(root, form.envelope);
  if (!payload) return nullptr;
  if constexpr (DescribedRecord<Resp>) {
    if (form.rootFields && root.isObject()) ReadFields(root, response);
  }
  using Info = typename decltype(response.data)::element_type;
  bool fits = PayloadFits(*payload, form.payload);
  if (fits || form.info == InfoCreation::kWhenRootIsObject) response.data = std::make_shared<Info>();
  return fits ? payload : nullptr;
}

// The opening steps, then `fill`(payload, info) when the payload fits.
template <class Req, class Resp, class Fill>
requires std::invocable<Fill&, const Json::Value&, typename decltype(Resp::data)::element_type&>
void ParseAnswer(std::shared_ptr<Req>& request, Resp& response, const Json::Value& root, const AnswerForm& form,
                 Fill fill) {
  const Json::Value* payload = OpenAnswer(request, response, root, form);
  if (payload) fill(*payload, *response.data);
}

// The opening steps, then the Info record's field table reads the payload when it fits.
template <class Req, class Resp>
void ParseAnswer(std::shared_ptr<Req>& request, Resp& response, const Json::Value& root, const AnswerForm& form) {
  ParseAnswer(request, response, root, form, [](const Json::Value& payload, auto& info) { ReadFields(payload, info); });
}

}  // namespace zel
