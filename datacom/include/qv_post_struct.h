// The message of one kind of synchronous named query: the host's question and the answer that the data
// component's handler leaves in it. Used on the asking thread only, for the length of the query.
#pragma once

#include <memory>

#include "host/datamgr/qv_async_message.h"

namespace zel {

template <class Req, class Resp>
class QVPostStruct : public QVAsyncMessage {
 public:
  // The question, owned by the host; null when the message carries none.
  const Req* request = nullptr;
  // A new answer, created and filled by the handler; the host's from then on.
  std::shared_ptr<Resp> response;
  // What the handler returned.
  bool result = false;
};

}  // namespace zel
