// The host's transport over libcurl, HTTP and HTTPS only. Send from any thread: the exchange and its completion
// run on one of the transport's worker threads. SendAndWait runs both on the caller's thread.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/datamgr/transport.h"

namespace zel {

struct CurlTransportOptions {
  size_t workerCount = 4;
  long connectTimeoutMs = 10000;
  // The whole exchange, redirects included.
  long timeoutMs = 30000;
  // PEM file of the certificate authorities to trust in place of the system's. Peers and host names are always
  // verified.
  std::string caFile;
  // A longer answer counts as a failed exchange.
  size_t maxBodyBytes = 64 << 20;
};

// GET sends the parameters as a URL-encoded query; POST sends the request's raw body as JSON when it has one,
// else the parameters as a form. The answer's body is handed on whatever the HTTP status; a failed exchange
// answers with an empty body. The option words of a request select nothing here.
class CurlTransport : public Transport {
 public:
  explicit CurlTransport(CurlTransportOptions options = {});
  // Waits for every exchange it took: running ones are cut short and waiting ones are not started, and each of
  // them still gets its completion, with an empty body.
  ~CurlTransport() override;
  CurlTransport(const CurlTransport&) = delete;
  CurlTransport& operator=(const CurlTransport&) = delete;

  void Send(const ParamReqInfo& request, HttpMethod method, Completion done) override;
  void SendAndWait(const ParamReqInfo& request, HttpMethod method, Completion done) override;

 private:
  // What the workers share with the transport. It outlives the transport while a worker still runs: the last
  // holder of the data manager may let it go inside a completion, on a worker, which cannot wait for itself.
  struct Shared;

  static void RunWorker(std::shared_ptr<Shared> shared);

  std::shared_ptr<Shared> shared_;
  std::vector<std::thread> workers_;
};

}  // namespace zel
