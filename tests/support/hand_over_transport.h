// A transport that answers each exchange at once, on the sending thread, with the body that the caller put in
// its hands: the body changes hands as a real transport's buffer does, without a copy.
#pragma once

#include <string>
#include <utility>

#include "host/datamgr/transport.h"

namespace zel {

class HandOverTransport : public Transport {
 public:
  // `next_body` is moved into each answer; the caller fills it before each exchange.
  explicit HandOverTransport(std::string* next_body) : next_body_(next_body) {}
  void Send(const ParamReqInfo&, HttpMethod, Completion done) override {
    done(ExchangeResult::Answered(std::move(*next_body_)));
  }

 private:
  std::string* next_body_;
};

}  // namespace zel
