#include "host/datamgr/curl_exchange.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string_view>
#include <utility>
#include <vector>

namespace zel {

namespace {

using UrlParts = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::optional<std::string> Part(CURLU* parts, CURLUPart which, unsigned int flags = 0) {
  char* text = nullptr;
  if (curl_url_get(parts, which, &text, flags) != CURLUE_OK || !text) return std::nullopt;
  std::string part(text);
  curl_free(text);
  return part;
}

// `location` read against `base`, as a browser would follow it; none when libcurl cannot read it.
std::optional<std::string> Resolve(const char* base, const std::string& location) {
  UrlParts parts(curl_url(), curl_url_cleanup);
  if (!parts || curl_url_set(parts.get(), CURLUPART_URL, base, 0) != CURLUE_OK ||
      curl_url_set(parts.get(), CURLUPART_URL, location.c_str(), 0) != CURLUE_OK) {
    return std::nullopt;
  }
  return Part(parts.get(), CURLUPART_URL);
}

// `url` with `query` (already encoded) added to its own query, before any fragment; none, with libcurl's reason in
// `reason`, when libcurl cannot read the address. The address is taken apart and put together again as a whole:
// libcurl's own setting of a query would write the encoded bytes in lower case.
std::optional<std::string> WithQuery(const std::string& url, const std::string& query, std::string& reason) {
  UrlParts parts(curl_url(), curl_url_cleanup);
  if (!parts) return std::nullopt;
  CURLUcode code = curl_url_set(parts.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME);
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
  if (code != CURLUE_OK || !bare) {
    reason = code != CURLUE_OK ? curl_url_strerror(code) : "no address";
    return std::nullopt;
  }
  return Part(parts.get(), CURLUPART_URL);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(b);
         });
}

std::string_view Trim(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n";
  size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// "key=value&..." with both sides percent-encoded; false when encoding fails.
bool EncodeForm(CURL* handle, const std::vector<std::pair<std::string, std::string>>& params, std::string& form) {
  for (const auto& [key, value] : params) {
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

std::optional<std::string> ServerOf(const std::string& url) {
  UrlParts parts(curl_url(), curl_url_cleanup);
  if (!parts || curl_url_set(parts.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return std::nullopt;
  std::optional<std::string> scheme = Part(parts.get(), CURLUPART_SCHEME);
  std::optional<std::string> host = Part(parts.get(), CURLUPART_HOST);
  std::optional<std::string> port = Part(parts.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (!scheme || !host || !port) return std::nullopt;
  std::string lower_scheme = Lower(*scheme);
  if (lower_scheme != "http" && lower_scheme != "https") return std::nullopt;
  return lower_scheme + "://" + Lower(*host) + ":" + *port;
}

CurlExchange::CurlExchange(const ParamReqInfo& request, HttpMethod method, const CurlTransportOptions& options,
                           const std::atomic<bool>* cancelled)
    : cancelled_(cancelled), max_body_bytes_(options.maxBodyBytes) {
  if (SetUp(request, method, options)) return;
  if (handle_) curl_easy_cleanup(handle_);
  handle_ = nullptr;
}

CurlExchange::~CurlExchange() {
  if (handle_) curl_easy_cleanup(handle_);
  curl_slist_free_all(headers_);
}

bool CurlExchange::SetUp(const ParamReqInfo& request, HttpMethod method, const CurlTransportOptions& options) {
  if (request.url.empty()) {
    failure_ = "no address";
    return false;
  }
  handle_ = curl_easy_init();
  std::string form;
  if (!handle_ || !EncodeForm(handle_, request.params, form)) {
    failure_ = "libcurl could not set the exchange up";
    return false;
  }
  server_ = ServerOf(request.url).value_or(std::string());
  url_ = request.url;
  if (method == HttpMethod::kGet) {
    if (!form.empty()) {
      std::string reason;
      std::optional<std::string> asked = WithQuery(url_, form, reason);
      if (!asked) {
        failure_ = "the address cannot take its parameters: " + reason;
        return false;
      }
      url_ = std::move(*asked);
    }
    curl_easy_setopt(handle_, CURLOPT_HTTPGET, 1L);
  } else {
    bool raw = !request.body.empty();
    payload_ = raw ? request.body : std::move(form);
    // "Expect:" keeps a larger body from waiting for the server's interim answer.
    for (const char* header :
         {raw ? "Content-Type: application/json" : "Content-Type: application/x-www-form-urlencoded", "Expect:"}) {
      curl_slist* list = curl_slist_append(headers_, header);
      if (!list) {
        failure_ = "libcurl could not set the exchange up";
        return false;
      }
      headers_ = list;
    }
    curl_easy_setopt(handle_, CURLOPT_POST, 1L);
    curl_easy_setopt(handle_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(payload_.size()));
    curl_easy_setopt(handle_, CURLOPT_POSTFIELDS, payload_.data());
    curl_easy_setopt(handle_, CURLOPT_HTTPHEADER, headers_);
  }
  curl_easy_setopt(handle_, CURLOPT_URL, url_.c_str());
  // An address comes from a configuration file: it may reach the feature servers and nothing else.
  curl_easy_setopt(handle_, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // Redirects stay with the server (OnHeader refuses others before anything is sent there), so that a body with
  // the user's token never reaches another host, nor the same host without TLS.
  curl_easy_setopt(handle_, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(handle_, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(handle_, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle_, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options.caFile.empty()) curl_easy_setopt(handle_, CURLOPT_CAINFO, options.caFile.c_str());
  curl_easy_setopt(handle_, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle_, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
  curl_easy_setopt(handle_, CURLOPT_TIMEOUT_MS, options.timeoutMs);
  curl_easy_setopt(handle_, CURLOPT_ERRORBUFFER, error_);
  curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(handle_, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(handle_, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(handle_, CURLOPT_HEADERDATA, this);
  if (cancelled_) {
    curl_easy_setopt(handle_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle_, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(handle_, CURLOPT_XFERINFODATA, this);
  }
  return true;
}

size_t CurlExchange::OnBody(char* data, size_t size, size_t count, void* context) {
  auto& exchange = *static_cast<CurlExchange*>(context);
  size_t length = size * count;
  if (length > exchange.max_body_bytes_ - exchange.body_.size()) {
    exchange.failure_ = "the answer is longer than " + std::to_string(exchange.max_body_bytes_) + " bytes";
    return 0;
  }
  exchange.body_.append(data, length);
  return length;
}

size_t CurlExchange::OnHeader(char* data, size_t size, size_t count, void* context) {
  auto& exchange = *static_cast<CurlExchange*>(context);
  size_t length = size * count;
  std::string_view line(data, length);
  if (line.starts_with("HTTP/")) {
    // Each answer of a redirect chain starts with its status line.
    exchange.status_ = 0;
    std::string_view code = Trim(line.substr(std::min(line.find(' '), line.size())));
    std::from_chars(code.data(), code.data() + code.size(), exchange.status_);
  } else if (exchange.status_ >= 300 && exchange.status_ < 400 && StartsWithNoCase(line, "location:")) {
    if (!exchange.AcceptRedirect(std::string(Trim(line.substr(9))))) return 0;
  }
  return length;
}

int CurlExchange::OnProgress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& exchange = *static_cast<CurlExchange*>(context);
  if (!exchange.cancelled_->load()) return 0;
  exchange.failure_ = "cut short: the host's transport shut down";
  return 1;
}

bool CurlExchange::AcceptRedirect(const std::string& location) {
  if (location.empty()) return true;
  char* current = nullptr;
  curl_easy_getinfo(handle_, CURLINFO_EFFECTIVE_URL, &current);
  std::optional<std::string> target = Resolve(current ? current : url_.c_str(), location);
  if (target && !server_.empty() && ServerOf(*target) == server_) return true;
  failure_ = "redirect to another server refused: " + (target ? *target : location);
  return false;
}

ExchangeResult CurlExchange::Finish(CURLcode code) {
  if (!failure_.empty()) return ExchangeResult::Failed(failure_, status_);
  if (code != CURLE_OK) {
    std::string cause = curl_easy_strerror(code);
    if (error_[0] != '\0' && cause != error_) cause += std::string(": ") + error_;
    return ExchangeResult::Failed(cause);
  }
  long status = 0;
  curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status > 299) return ExchangeResult::Failed("HTTP status " + std::to_string(status), status);
  return ExchangeResult::Answered(std::move(body_), status);
}

}  // namespace zel
