// The records of one synchronous named query as the host program handles them without knowing their types: a
// message whose question is filled from JSON by field name, and the answer it then holds printed as JSON. Built
// from the records' field tables (record_fields.h). Constants; any thread, one message per thread.
//
// Each manager with named queries lists them once, beside its field tables:
//
//   inline constexpr NamedQueryRecords kPcAdvNamedQueries[] = {
//       QueryRecordsOf<QVPcAdvDisplayRequest, QVPcAdvDisplayResponse>(kPcAdvDisplayQuery)};
#pragma once

#include <json/json.h>

#include <memory>
#include <optional>
#include <string>

#include "datacom/include/qv_post_struct.h"
#include "datacom/kit/record_fields.h"
#include "host/datamgr/qv_async_message.h"

namespace zel {

struct NamedQueryRecords {
  const char* name = nullptr;
  // A new message that carries its own question, filled from the JSON object by field name (fields left out keep
  // their defaults); null, with the reason in `error`, when the object does not fit the question's record.
  std::shared_ptr<QVAsyncMessage> (*makeMessage)(const Json::Value& fields, std::string& error) = nullptr;
  // {"result": ..., "response": ...} of a message of this query (a response not stored prints as null); none for
  // a message of another query.
  std::optional<Json::Value> (*printAnswer)(const QVAsyncMessage& message) = nullptr;
};

namespace detail {

// A query message that owns the question it points to.
template <class Req, class Resp>
class OwnedQueryMessage : public QVPostStruct<Req, Resp> {
 public:
  OwnedQueryMessage() { this->request = &question; }
  OwnedQueryMessage(const OwnedQueryMessage&) = delete;
  OwnedQueryMessage& operator=(const OwnedQueryMessage&) = delete;

  Req question{};
};

template <class Req, class Resp>
std::shared_ptr<QVAsyncMessage> MakeQueryMessage(const Json::Value& fields, std::string& error) {
  auto message = std::make_shared<OwnedQueryMessage<Req, Resp>>();
  if (!FillRecord(fields, message->question, error)) return nullptr;
  return message;
}

template <class Req, class Resp>
std::optional<Json::Value> PrintQueryAnswer(const QVAsyncMessage& message) {
  auto* query = dynamic_cast<const QVPostStruct<Req, Resp>*>(&message);
  if (!query) return std::nullopt;
  Json::Value answer(Json::objectValue);
  answer["result"] = query->result;
  answer["response"] = ToJson(query->response);
  return answer;
}

}  // namespace detail

template <DescribedRecord Req, DescribedRecord Resp>
constexpr NamedQueryRecords QueryRecordsOf(const char* name) {
  return {name, &detail::MakeQueryMessage<Req, Resp>, &detail::PrintQueryAnswer<Req, Resp>};
}

}  // namespace zel
