// The host's transport over libcurl, HTTP and HTTPS only. Send from any thread: every exchange runs on the
// transport's one network thread, and its completion on the completion thread of its request type
// (completion_lanes.h), so that no parse holds up the network. SendAndWait runs both on the caller's thread.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <thread>

#include "host/datamgr/transport.h"

namespace zel {

struct CurlTransportOptions {
  // Exchanges under way at once with one server (scheme, host and port); further ones wait for one of them to
  // end, while exchanges with other servers go ahead.
  size_t connectionsPerServer = 6;
  // How long an exchange may wait for its turn with its server before it fails.
  long connectionWaitMs = 30000;
  long connectTimeoutMs = 10000;
  // The whole exchange, redirects included, from the moment it starts.
  long timeoutMs = 30000;
  // PEM file of the certificate authorities to trust in place of the system's. Peers and host names are always
  // verified.
  std::string caFile;
  // A longer answer counts as a failed exchange.
  size_t maxBodyBytes = 64 << 20;
  // The bodies that arrive or wait for their completions: once they hold this and some of them wait, further
  // bodies pause until completions free room (within their exchange's time limit). With the trees and records of
  // the answers being read, this keeps the host within 2 GB.
  size_t maxHeldBodyBytes = size_t{512} << 20;
};

// GET sends the parameters as a URL-encoded query; POST sends the request's raw body as JSON when it has one,
// else the parameters as a form. Only a 2xx answer is an answer; any other status, a refused redirect and every
// failure of the exchange come with their cause. Redirects are followed only to the same server. The option
// words of a request select nothing here.
class CurlTransport : public Transport {
 public:
  explicit CurlTransport(CurlTransportOptions options = {});
  // Stops, then waits until every completion has run.
  ~CurlTransport() override;
  CurlTransport(const CurlTransport&) = delete;
  CurlTransport& operator=(const CurlTransport&) = delete;

  void Send(const ParamReqInfo& request, HttpMethod method, Completion done) override;
  void SendAndWait(const ParamReqInfo& request, HttpMethod method, Completion done) override;
  void Stop() override;

 private:
  // What the network thread and the completion threads share with the transport. It outlives the transport while
  // they still run: the last holder of the data manager may let it go inside a completion, on a completion thread,
  // which cannot wait for itself.
  struct Shared;
  class NetworkLoop;

  std::shared_ptr<Shared> shared_;
  std::thread network_;
};

}  // namespace zel
