// The transport of a host without network: every exchange fails at once, on the sending thread. Any thread.
#pragma once

#include "host/datamgr/transport.h"

namespace zel {

class OfflineTransport : public Transport {
 public:
  void Send(const ParamReqInfo&, HttpMethod, Completion done) override {
    done(ExchangeResult::Failed("the host has no network"));
  }
};

}  // namespace zel
