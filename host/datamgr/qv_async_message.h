// The message of a synchronous named query: the host's polymorphic base, down-cast by the handler that
// answers it. The asking thread.
#pragma once

#include <functional>
#include <memory>

namespace zel {

class QVAsyncMessage {
 public:
  virtual ~QVAsyncMessage() = default;
};

// Answers one named query; true when it filled the message.
using SyncHandler = std::function<bool(std::shared_ptr<QVAsyncMessage> message)>;

}  // namespace zel
