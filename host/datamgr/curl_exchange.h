// One exchange of the host's transport over libcurl: an easy handle set up for a request, and what the exchange
// came to. Owned by one thread at a time; libcurl calls its callbacks on the thread that runs the transfer.
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/datamgr/body_decoder.h"
#include "host/datamgr/body_room.h"
#include "host/datamgr/curl_transport.h"
#include "host/datamgr/exchange_result.h"
#include "host/datamgr/param_req_info.h"
#include "host/datamgr/transport.h"
#include "host/host_status.h"

namespace zel {

// "scheme://host:port" of an absolute http or https address, the host in lower case and the port always written;
// a failure saying why for anything else.
HostStatusOr<std::string> ServerOf(const std::string& url);

class CurlExchange {
 public:
  // Sets the exchange up; when that fails (no address, an address libcurl cannot take) it has no handle and
  // `Finish` says why. While `cancelled` (if given) holds, the transfer stops at libcurl's next progress call. The
  // body is charged to `room` (if given) and its transfer pauses while the room is full.
  CurlExchange(const ParamReqInfo& request, HttpMethod method, const CurlTransportOptions& options,
               const std::atomic<bool>* cancelled = nullptr, std::shared_ptr<BodyRoom> room = nullptr);
  ~CurlExchange();
  CurlExchange(const CurlExchange&) = delete;
  CurlExchange& operator=(const CurlExchange&) = delete;

  // Null when the exchange cannot begin.
  CURL* handle() const { return handle_; }
  // The server the exchange is with, as ServerOf gives it; empty when the address names none.
  const std::string& server() const { return server_; }

  // Once libcurl ended a transfer with `code`: true when the answer was a redirect that the exchange follows, the
  // handle then set up for the next request, which the caller performs as it did the first; false when the exchange
  // is over.
  bool FollowRedirect(CURLcode code);
  // What the exchange came to once libcurl ended its last transfer with `code`: the body of a 2xx answer, else the
  // cause (this transport's own, libcurl's text with its detail, or the HTTP status).
  ExchangeResult Finish(CURLcode code);
  // What the body holds of the room, to be let go once its completion has run; null without a room.
  std::shared_ptr<BodyRoom::Charge> TakeCharge() { return std::move(charge_); }

  // Whether the transfer waits for room; Resume lets it go on (not from inside libcurl's callbacks).
  bool paused() const { return paused_; }
  void Resume();

 private:
  static size_t OnBody(char* data, size_t size, size_t count, void* context);
  static int OnProgress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

  HostStatus SetUp(const ParamReqInfo& request, HttpMethod method, const CurlTransportOptions& options);
  // Takes a piece of the decoded body; a failure when the body grows past its cap.
  HostStatus Keep(std::string_view piece);
  // The answer's Content-Encoding, its headers joined by commas; empty without one.
  std::string ContentEncoding() const;
  // The address that libcurl read from the answer under way as its redirect, by libcurl's own reading of its
  // status and headers; none when the answer is no redirect.
  std::optional<std::string> RedirectTarget() const;
  // A failure when `target` is another server than the exchange's.
  HostStatus AcceptRedirect(const std::string& target) const;
  long ResponseStatus() const;

  CURL* handle_ = nullptr;
  curl_slist* headers_ = nullptr;
  const std::atomic<bool>* cancelled_;
  size_t max_body_bytes_;
  long timeout_ms_;
  // Time spent in the transfers of the redirects followed so far.
  curl_off_t spent_us_ = 0;
  int redirects_ = 0;
  bool post_ = false;
  std::string url_;
  std::string server_;
  std::string payload_;
  std::string body_;
  std::unique_ptr<BodyDecoder> decoder_;
  std::shared_ptr<BodyRoom> room_;
  std::shared_ptr<BodyRoom::Charge> charge_;
  bool paused_ = false;
  bool waited_for_room_ = false;
  // This transport's own cause of a failure; libcurl's error code then only says that a callback stopped it.
  HostStatus failure_;
  char error_[CURL_ERROR_SIZE] = {};
};

}  // namespace zel
