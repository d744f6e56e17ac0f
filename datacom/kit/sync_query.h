// Synchronous named queries: the host asks one by name through its data manager and gets the answer before its
// call returns. Registration runs in a manager's Init on the host's thread; handlers run on the asking thread.
//
//   RegisterSyncQuery("QVPcAdvDisplayRequest", SyncQueryHandler(&QVPcAdvMgr::OnDisplayQuery));
#pragma once

#include <memory>
#include <string>

#include "datacom/include/qv_post_struct.h"
#include "host/datamgr/qv_async_message.h"

namespace zel {

// Fills `response` for `request`; the query's result. Managers hold no data, so a plain function is enough, and
// a handler that keeps no manager pointer stays safe when the host asks after the managers are gone.
template <class Req, class Resp>
using SyncQueryAnswer = bool (*)(const Req& request, Resp& response);

// Registers `handler` under `name` with the host's data manager; false, and nothing registered, without one.
bool RegisterSyncQuery(const std::string& name, SyncHandler handler);

// The common steps of every handler: false, with the message untouched, for a null message, a message of
// another query or one without a request; otherwise a new answer goes into the message, `answer` fills it and
// its result is stored and returned. An error while answering gives false and never reaches the host.
template <class Req, class Resp>
bool AnswerSyncQuery(const std::shared_ptr<QVAsyncMessage>& message, SyncQueryAnswer<Req, Resp> answer) {
  auto* query = dynamic_cast<QVPostStruct<Req, Resp>*>(message.get());
  if (!query || !query->request) return false;
  try {
    query->response = std::make_shared<Resp>();
    query->result = answer(*query->request, *query->response);
  } catch (...) {
    query->result = false;
  }
  return query->result;
}

template <class Req, class Resp>
SyncHandler SyncQueryHandler(SyncQueryAnswer<Req, Resp> answer) {
  return [answer](std::shared_ptr<QVAsyncMessage> message) { return AnswerSyncQuery<Req, Resp>(message, answer); };
}

}  // namespace zel
