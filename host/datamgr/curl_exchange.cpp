/*
 * Builds and drives one HTTP exchange over a libcurl easy handle. The constructor runs SetUp,
 * which puts the parameters into the query or a POST body, limits protocols, turns on TLS checks
 * and timeouts, and registers OnBody and OnProgress; a failed setup drops the handle and leaves
 * its cause in failure_. During a transfer OnBody decodes the body into body_ under a byte cap and
 * the shared room, pausing while the room is full. After each transfer the caller calls
 * FollowRedirect, and once that returns false, Finish, which folds failure_, libcurl's code and
 * the HTTP status into one result.
 */
#include "host/datamgr/curl_exchange.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <utility>
#include <vector>

namespace zel {

namespace {

// The redirects that one exchange follows at most.
constexpr int kMaxRedirects = 5;

using UrlParts = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

std::string Lower(std::string text) {
  // The cast to unsigned char keeps tolower's argument in range for bytes above 127; only single
  // bytes are lowered.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::optional<std::string> Part(CURLU* parts, CURLUPart which, unsigned int flags = 0) {
  char* text = nullptr;
  // libcurl allocates the part, so it is copied and then released with curl_free; a missing part
  // and a libcurl error both give nullopt.
  if (curl_url_get(parts, which, &text, flags) != CURLUE_OK || !text) return std::nullopt;
  std::string part(text);
  curl_free(text);
  return part;
}

// `url` with `query` (already encoded) added to its own query, before any fragment; a failure with libcurl's reason
// when libcurl cannot read the address. The address is taken apart and put together again as a whole:
// libcurl's own setting of a query would write the encoded bytes in lower case.
HostStatusOr<std::string> WithQuery(const std::string& url, const std::string& query) {
  UrlParts parts(curl_url(), curl_url_cleanup);
  if (!parts) return HostStatus::Failure(curl_url_strerror(CURLUE_OUT_OF_MEMORY));
  CURLUcode code = curl_url_set(parts.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME);
  // Both are read even when the parse failed; they are then nullopt and the failed code ends the
  // function at the next check.
  std::optional<std::string> own_query = Part(parts.get(), CURLUPART_QUERY);
  std::optional<std::string> fragment = Part(parts.get(), CURLUPART_FRAGMENT);
  if (code == CURLUE_OK) code = curl_url_set(parts.get(), CURLUPART_QUERY, nullptr, 0);
  if (code == CURLUE_OK) code = curl_url_set(parts.get(), CURLUPART_FRAGMENT, nullptr, 0);
  std::optional<std::string> bare = code == CURLUE_OK ? Part(parts.get(), CURLUPART_URL) : std::nullopt;
  if (bare) {
    std::string whole = *bare + "?" + (own_query && !own_query->empty() ? *own_query + "&" : "") + query +
                        (fragment ? "#" + *fragment : "");
    code = curl_url_set(parts.get(), CURLUPART_URL, whole.c_str(), CURLU_NON_SUPPORT_SCHEME);
  }
  if (code != CURLUE_OK) return HostStatus::Failure(curl_url_strerror(code));
  // The result is libcurl's reading of the rebuilt address, so what is returned is what libcurl
  // will request.
  std::optional<std::string> asked = bare ? Part(parts.get(), CURLUPART_URL) : std::nullopt;
  if (!asked) return HostStatus::Failure("no address");
  return std::move(*asked);
}

// "key=value&..." with both sides percent-encoded; false when encoding fails.
bool EncodeForm(CURL* handle, const std::vector<std::pair<std::string, std::string>>& params, std::string& form) {
  for (const auto& [key, value] : params) {
    // Expects `form` empty on entry, or the first pair is joined to what it holds; ("a b", "1")
    // becomes "a%20b=1".
    if (!form.empty()) form += '&';
    for (const std::string* text : {&key, &value}) {
      char* escaped = curl_easy_escape(handle, text->data(), static_cast<int>(text->size()));
      if (!escaped) return false;
      form += escaped;
      curl_free(escaped);
      if (text == &key) form += '=';
    }
  }
  return true;
}

}  // namespace

HostStatusOr<std::string> ServerOf(const std::string& url) {
  UrlParts parts(curl_url(), curl_url_cleanup);
  if (!parts) return HostStatus::Failure(curl_url_strerror(CURLUE_OUT_OF_MEMORY));
  // Without CURLU_NON_SUPPORT_SCHEME, schemes libcurl does not support fail here, as do relative
  // addresses.
  if (CURLUcode code = curl_url_set(parts.get(), CURLUPART_URL, url.c_str(), 0); code != CURLUE_OK) {
    return HostStatus::Failure(curl_url_strerror(code));
  }
  std::optional<std::string> scheme = Part(parts.get(), CURLUPART_SCHEME);
  std::optional<std::string> host = Part(parts.get(), CURLUPART_HOST);
  std::optional<std::string> port = Part(parts.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (!scheme || !host || !port) return HostStatus::Failure("no scheme, host and port in " + url);
  std::string lower_scheme = Lower(*scheme);
  if (lower_scheme != "http" && lower_scheme != "https") return HostStatus::Failure("not http or https: " + url);
  return lower_scheme + "://" + Lower(*host) + ":" + *port;
}

CurlExchange::CurlExchange(const ParamReqInfo& request, HttpMethod method, const CurlTransportOptions& options,
                           const std::atomic<bool>* cancelled, std::shared_ptr<BodyRoom> room)
    : cancelled_(cancelled),
      max_body_bytes_(options.maxBodyBytes),
      timeout_ms_(options.timeoutMs),
      room_(std::move(room)) {
  // Made before SetUp so it exists for every body byte; TakeCharge later hands it to the
  // completion.
  if (room_) charge_ = std::make_shared<BodyRoom::Charge>(room_);
  failure_ = SetUp(request, method, options);
  if (failure_.ok()) return;
  // Nulling the handle is what makes handle() report that the exchange cannot begin; headers_ may
  // still hold a list, freed by the destructor.
  if (handle_) curl_easy_cleanup(handle_);
  handle_ = nullptr;
}

CurlExchange::~CurlExchange() {
  if (handle_) curl_easy_cleanup(handle_);
  curl_slist_free_all(headers_);
}

HostStatus CurlExchange::SetUp(const ParamReqInfo& request, HttpMethod method, const CurlTransportOptions& options) {
  if (request.url.empty()) return HostStatus::Failure("no address");
  handle_ = curl_easy_init();
  std::string form;
  if (!handle_ || !EncodeForm(handle_, request.params, form)) {
    return HostStatus::Failure("libcurl could not set the exchange up");
  }
  // server_ stays empty when the address names no http or https server, and AcceptRedirect then
  // refuses every redirect.
  if (HostStatusOr<std::string> server = ServerOf(request.url); server.ok()) server_ = std::move(server).value();
  url_ = request.url;
  if (method == HttpMethod::kGet) {
    if (!form.empty()) {
      HostStatusOr<std::string> asked = WithQuery(url_, form);
      if (!asked.ok()) {
        return HostStatus::Failure("the address cannot take its parameters: " + asked.status().cause());
      }
      url_ = std::move(asked).value();
    }
    curl_easy_setopt(handle_, CURLOPT_HTTPGET, 1L);
  } else {
    // A non-empty raw body wins: the parameters were encoded but are then not sent.
    bool raw = !request.body.empty();
    // Kept in a member because CURLOPT_POSTFIELDS does not copy the data; the size is given
    // explicitly so libcurl does not measure it as a C string.
    payload_ = raw ? request.body : std::move(form);
    // "Expect:" keeps a larger body from waiting for the server's interim answer.
    for (const char* header :
         {raw ? "Content-Type: application/json" : "Content-Type: application/x-www-form-urlencoded", "Expect:"}) {
      curl_slist* list = curl_slist_append(headers_, header);
      // On failure headers_ still holds the entries added so far; the destructor frees them.
      if (!list) return HostStatus::Failure("libcurl could not set the exchange up");
      headers_ = list;
    }
    post_ = true;
    curl_easy_setopt(handle_, CURLOPT_POST, 1L);
    curl_easy_setopt(handle_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(payload_.size()));
    curl_easy_setopt(handle_, CURLOPT_POSTFIELDS, payload_.data());
    curl_easy_setopt(handle_, CURLOPT_HTTPHEADER, headers_);
  }
  curl_easy_setopt(handle_, CURLOPT_URL, url_.c_str());
  // An address comes from a configuration file: it may reach the feature servers and nothing else.
  curl_easy_setopt(handle_, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // Redirects are followed here, not by libcurl (FollowRedirect), each only after its address was found to be the
  // exchange's server, so that a body with the user's token never reaches another host, nor the same host without
  // TLS.
  curl_easy_setopt(handle_, CURLOPT_FOLLOWLOCATION, 0L);
  // Both the certificate chain and the host name in it are checked.
  curl_easy_setopt(handle_, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle_, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options.caFile.empty()) curl_easy_setopt(handle_, CURLOPT_CAINFO, options.caFile.c_str());
  // Decoded here (BodyDecoder), so that a compressed stream that stops before its end is no answer.
  curl_easy_setopt(handle_, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
  // With Accept-Encoding set and content decoding off, libcurl asks for compression but passes the
  // compressed bytes to OnBody unchanged.
  curl_easy_setopt(handle_, CURLOPT_HTTP_CONTENT_DECODING, 0L);
  // Keeps libcurl from using signals for timeouts, which a multithreaded host needs.
  curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle_, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
  curl_easy_setopt(handle_, CURLOPT_TIMEOUT_MS, options.timeoutMs);
  curl_easy_setopt(handle_, CURLOPT_ERRORBUFFER, error_);
  curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(handle_, CURLOPT_WRITEDATA, this);
  // OnProgress reads cancelled_ without a null check, so it is registered only when a flag was
  // given.
  if (cancelled_) {
    curl_easy_setopt(handle_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle_, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(handle_, CURLOPT_XFERINFODATA, this);
  }
  return {};
}

size_t CurlExchange::OnBody(char* data, size_t size, size_t count, void* context) {
  auto& exchange = *static_cast<CurlExchange*>(context);
  // Returning anything other than `length` makes libcurl end the transfer with a write error;
  // failure_ then holds the real cause.
  size_t length = size * count;
  // Nothing may throw into libcurl: memory that runs out fails this exchange alone.
  try {
    // A redirect's own body is nobody's answer; one that leads elsewhere is not read further.
    if (std::optional<std::string> target = exchange.RedirectTarget()) {
      // Checked on every call because a 3xx body arrives while the transfer still runs; an
      // accepted redirect's body is dropped, a refused one stops the transfer at once.
      HostStatus accepted = exchange.AcceptRedirect(*target);
      if (accepted.ok()) return length;
      exchange.failure_ = std::move(accepted);
      return 0;
    }
    // libcurl hands the same bytes again once the transfer resumes.
    if (exchange.room_ && exchange.room_->Full()) {
      // paused_ is what the network loop's ResumeWhenRoom looks for; waited_for_room_ stays set so
      // Finish can explain a later timeout.
      exchange.paused_ = true;
      exchange.waited_for_room_ = true;
      return CURL_WRITEFUNC_PAUSE;
    }
    // Made at the first body byte, when the headers are all in.
    if (!exchange.decoder_) {
      const std::string encoding = exchange.ContentEncoding();
      exchange.decoder_ = std::make_unique<BodyDecoder>(encoding);
      if (!exchange.decoder_->known()) {
        exchange.failure_ = HostStatus::Failure("the answer's encoding is not one that was asked for: " + encoding);
        return 0;
      }
    }
    HostStatus fed = exchange.decoder_->Feed(std::string_view(data, length),
                                             [&exchange](std::string_view piece) { return exchange.Keep(piece); });
    if (!fed.ok()) {
      exchange.failure_ = std::move(fed);
      return 0;
    }
    return length;
  } catch (const std::bad_alloc&) {
    // Short enough to need no memory of its own.
    exchange.failure_ = HostStatus::Failure("out of memory");
    return 0;
  }
}

HostStatus CurlExchange::Keep(std::string_view piece) {
  // Written as a subtraction so it cannot overflow, which holds because only Keep grows body_;
  // with a cap of 10 and 8 bytes kept, a piece of 3 fails and one of 2 fits.
  if (piece.size() > max_body_bytes_ - body_.size()) {
    return HostStatus::Failure("the answer is longer than " + std::to_string(max_body_bytes_) + " bytes");
  }
  if (charge_) charge_->Add(piece.size());
  body_.append(piece);
  return {};
}

std::string CurlExchange::ContentEncoding() const {
  std::string encoding;
  curl_header* header = nullptr;
  for (size_t index = 0;
       curl_easy_header(handle_, "Content-Encoding", index, CURLH_HEADER, -1, &header) == CURLHE_OK && header;
       ++index) {
    if (!encoding.empty()) encoding += ",";
    encoding += header->value;
    // Two headers "gzip" and "deflate" give "gzip,deflate"; the break saves a call past the last
    // one.
    if (index + 1 >= header->amount) break;
  }
  return encoding;
}

void CurlExchange::Resume() {
  // Cleared before unpausing because libcurl may hand the held bytes again inside curl_easy_pause,
  // and OnBody may pause once more and set it back.
  paused_ = false;
  curl_easy_pause(handle_, CURLPAUSE_CONT);
}

int CurlExchange::OnProgress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& exchange = *static_cast<CurlExchange*>(context);
  if (!exchange.cancelled_->load()) return 0;
  exchange.failure_ = HostStatus::Failure("cut short: the host's transport shut down");
  // A non-zero return aborts the transfer; failure_ carries the reason libcurl's code cannot give.
  return 1;
}

long CurlExchange::ResponseStatus() const {
  long status = 0;
  // Stays 0 before any answer or when libcurl cannot say.
  curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

std::optional<std::string> CurlExchange::RedirectTarget() const {
  const long status = ResponseStatus();
  char* target = nullptr;
  // libcurl works out the redirect address from the answer even though it does not follow it
  // itself.
  if (status < 300 || status > 399 || curl_easy_getinfo(handle_, CURLINFO_REDIRECT_URL, &target) != CURLE_OK ||
      !target) {
    return std::nullopt;
  }
  return std::string(target);
}

HostStatus CurlExchange::AcceptRedirect(const std::string& target) const {
  if (HostStatusOr<std::string> server = ServerOf(target);
      !server_.empty() && server.ok() && server.value() == server_) {
    return {};
  }
  return HostStatus::Failure("redirect to another server refused: " + target);
}

bool CurlExchange::FollowRedirect(CURLcode code) {
  if (code != CURLE_OK || !failure_.ok()) return false;
  std::optional<std::string> target = RedirectTarget();
  if (!target) return false;
  failure_ = AcceptRedirect(*target);
  if (!failure_.ok()) return false;
  // redirects_ counts those followed, so with a maximum of 5 the sixth redirect fails the
  // exchange.
  if (redirects_ == kMaxRedirects) {
    failure_ = HostStatus::Failure(std::string(curl_easy_strerror(CURLE_TOO_MANY_REDIRECTS)) + ": Maximum (" +
                                   std::to_string(kMaxRedirects) + ") redirects followed");
    return false;
  }
  curl_off_t transfer_us = 0;
  // This time is the last transfer's alone; with a 10000 ms timeout, transfers of 3.2 s and 4.5 s
  // leave 2300 ms, set as the next transfer's timeout.
  curl_easy_getinfo(handle_, CURLINFO_TOTAL_TIME_T, &transfer_us);
  spent_us_ += transfer_us;
  const long left_ms = timeout_ms_ - static_cast<long>(spent_us_ / 1000);
  if (left_ms <= 0) {
    failure_ = HostStatus::Failure(std::string(curl_easy_strerror(CURLE_OPERATION_TIMEDOUT)) +
                                   ": the exchange and its redirects took " + std::to_string(timeout_ms_) + " ms");
    return false;
  }
  // As a browser (and libcurl) follows: a POST answered by 301, 302 or 303 goes on as a GET, without its body.
  const long status = ResponseStatus();
  // A 307 or 308 keeps the POST and its body.
  if (post_ && (status == 301 || status == 302 || status == 303)) {
    post_ = false;
    curl_easy_setopt(handle_, CURLOPT_HTTPGET, 1L);
  }
  ++redirects_;
  url_ = std::move(*target);
  curl_easy_setopt(handle_, CURLOPT_URL, url_.c_str());
  curl_easy_setopt(handle_, CURLOPT_TIMEOUT_MS, left_ms);
  return true;
}

ExchangeResult CurlExchange::Finish(CURLcode code) {
  // The transport's own cause comes first, since libcurl's code then only says a callback stopped
  // it.
  if (!failure_.ok()) return ExchangeResult::Failed(failure_.cause(), ResponseStatus());
  if (code != CURLE_OK) {
    std::string cause = curl_easy_strerror(code);
    if (error_[0] != '\0' && cause != error_) cause += std::string(": ") + error_;
    // room_ is set here because a transfer pauses only when there is a room.
    if (waited_for_room_ && code == CURLE_OPERATION_TIMEDOUT) {
      cause += " (its answer waited for room while answers still to be read held " + std::to_string(room_->bound()) +
               " bytes)";
    }
    return ExchangeResult::Failed(cause);
  }
  const long status = ResponseStatus();
  if (status < 200 || status > 299) return ExchangeResult::Failed("HTTP status " + std::to_string(status), status);
  // Without a decoder no body bytes arrived, and the empty body stands.
  if (decoder_ && !decoder_->Complete()) {
    return ExchangeResult::Failed("the answer's compressed data ends before its end", status);
  }
  // Only a whole answer marks its charge so.
  if (charge_) charge_->MarkWhole();
  return ExchangeResult::Answered(std::move(body_), status);
}

}  // namespace zel
