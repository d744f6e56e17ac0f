#include "updater/http/http_client.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <memory>

#include "platform/fs/new_file.h"
#include "platform/text/wide_text.h"

namespace zel {

namespace {

using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;
using ErrorBuffer = std::array<char, CURL_ERROR_SIZE>;

using Clock = std::chrono::steady_clock;

// Only a 200 answer is the resource whole: another 2xx (206 with part of it, 204 without) is not.
bool IsWholeResource(long status) { return status == 200; }

// The body as the server sent it is the resource: no encoding, or one that changes nothing. The transfer asks
// for none, and libcurl decodes none unasked.
bool IsPlainEncoding(const std::string& encoding) {
  return encoding.empty() || curl_strequal(encoding.c_str(), "identity");
}

long ResponseStatus(CURL* curl) {
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

// The average-rate rule: the bytes of each window of `window` must come to `min_bytes_per_second` on average.
struct RateWatch {
  Clock::duration window;
  curl_off_t min_bytes_per_second;
  Clock::time_point window_start = Clock::now();
  curl_off_t bytes_at_window_start = 0;
  bool too_slow = false;

  // False once a whole window fell short.
  bool Keeps(curl_off_t received) {
    Clock::time_point now = Clock::now();
    if (now - window_start < window) return true;
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - window_start).count();
    if (received - bytes_at_window_start < min_bytes_per_second * seconds) {
      too_slow = true;
      return false;
    }
    window_start = now;
    bytes_at_window_start = received;
    return true;
  }
};

struct ReceivedHeaders {
  // Of every answer of the redirect chain.
  HttpHeaders all;
  // Content-Encoding of the answer being received, not of a redirect before it.
  std::string encoding;
};

struct ProgressContext {
  CURL* curl;
  const ReceivedHeaders* headers;
  const ProgressCallback* progress;
  const CancelToken* cancel;
  std::uint64_t total;
  RateWatch rate;
};

struct BodyContext {
  CURL* curl;
  NewFile* file;
  const ReceivedHeaders* headers;
  // errno of the write that failed, 0 while every write succeeded.
  int error = 0;
  // The status of an answer other than 200 whose body was refused; 0 otherwise.
  long refused_status = 0;
  // The body came in an encoding that is not decoded here.
  bool refused_encoding = false;
};

size_t OnHeaderLine(char* data, size_t size, size_t count, void* context) {
  auto& received = *static_cast<ReceivedHeaders*>(context);
  size_t length = size * count;
  std::string_view line(data, length);
  // Each answer of a redirect chain starts with its status line.
  if (line.starts_with("HTTP/")) received.encoding.clear();
  size_t colon = line.find(':');
  if (colon == std::string_view::npos) return length;
  std::string_view name = line.substr(0, colon);
  while (!name.empty() && (name.back() == '\r' || name.back() == ' ')) name.remove_suffix(1);
  std::string_view value = line.substr(colon + 1);
  while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  while (!value.empty() && (value.back() == '\r' || value.back() == '\n')) value.remove_suffix(1);
  if (name.empty()) return length;
  received.all[std::string(name)] = std::string(value);
  constexpr std::string_view kEncoding = "Content-Encoding";
  if (name.size() == kEncoding.size() && curl_strnequal(name.data(), kEncoding.data(), kEncoding.size())) {
    received.encoding = std::string(value);
  }
  return length;
}

size_t OnBodyData(char* data, size_t size, size_t count, void* context) {
  auto& body = *static_cast<BodyContext*>(context);
  // An error page, part of the resource or the resource in an encoding not decoded here is not the resource: it
  // must not land in the file nor count against its size.
  long status = ResponseStatus(body.curl);
  if (!IsWholeResource(status)) {
    body.refused_status = status;
    return 0;
  }
  if (!IsPlainEncoding(body.headers->encoding)) {
    body.refused_encoding = true;
    return 0;
  }
  if (body.file->Write(data, size * count)) return size * count;
  body.error = body.file->error();
  return 0;
}

int OnTransferProgress(void* context, curl_off_t download_total, curl_off_t downloaded, curl_off_t, curl_off_t) {
  auto& state = *static_cast<ProgressContext*>(context);
  if (*state.cancel && state.cancel->get()->load()) return 1;
  if (!state.rate.Keeps(downloaded)) return 1;
  if (!*state.progress || !IsWholeResource(ResponseStatus(state.curl)) || !IsPlainEncoding(state.headers->encoding)) {
    return 0;
  }
  if (download_total > 0) {
    (*state.progress)(static_cast<double>(downloaded), static_cast<double>(state.total));
  } else {
    (*state.progress)(static_cast<double>(downloaded), -1.0);
  }
  return 0;
}

std::string StatusText(long status) { return "HTTP " + std::to_string(status); }

Status EncodingFailure(const std::string& encoding) {
  return Status::IoError("HTTP 200, Content-Encoding " + encoding + " not decoded");
}

// The failure of an answer with `status`: 404 and 410 say that the resource is not there.
Status StatusFailure(long status, std::string cause) {
  return status == 404 || status == 410 ? Status::NotFound(std::move(cause)) : Status::IoError(std::move(cause));
}

// libcurl's text for `code`, its error buffer when that says more, and the HTTP status when one arrived.
std::string TransferFailure(CURL* curl, CURLcode code, const ErrorBuffer& buffer) {
  std::string cause = curl_easy_strerror(code);
  std::string_view detail(buffer.data());
  if (!detail.empty() && detail != cause) cause += ": " + std::string(detail);
  if (long status = ResponseStatus(curl); status > 0) cause += ", " + StatusText(status);
  return cause;
}

std::string TooSlow(CURL* curl, const HttpClientOptions& options) {
  std::string cause = "Operation too slow: less than " + std::to_string(options.minAverageBytesPerSecond) +
                      " bytes/sec on average over " + std::to_string(options.averageRateWindowSeconds) + " seconds";
  if (long status = ResponseStatus(curl); status > 0) cause += ", " + StatusText(status);
  return cause;
}

}  // namespace

HttpClient::HttpClient() { curl_global_init(CURL_GLOBAL_ALL); }

HttpClient::~HttpClient() {
  // The last operation's options point at its locals, gone by now: none may be touched while the
  // connection closes.
  if (handle_) curl_easy_reset(handle_.get());
  handle_.reset();
  curl_global_cleanup();
}

CURL* HttpClient::FreshHandle() {
  if (handle_) {
    curl_easy_reset(handle_.get());
  } else {
    handle_.reset(curl_easy_init());
  }
  return handle_.get();
}

CURLcode HttpClient::Perform(CURL* handle) const {
  CURLcode result = curl_easy_perform(handle);
  // The kept handle outlives the exchange: its cookies reach the jar now, not when the client ends. Letting go of
  // the cookie file then frees what a reset of the handle would leak, and the next exchange reads the jar again.
  if (!options_.cookieFile.empty()) {
    curl_easy_setopt(handle, CURLOPT_COOKIELIST, "FLUSH");
    curl_easy_setopt(handle, CURLOPT_COOKIEFILE, nullptr);
  }
  return result;
}

void HttpClient::ApplyCommonOptions(CURL* handle, const std::string& url) const {
  curl_easy_setopt(handle, CURLOPT_USERAGENT, options_.userAgent.c_str());
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, options_.followRedirects ? 1L : 0L);
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, static_cast<long>(options_.maxRedirects));
  // A redirect never lowers what the address asked for: from https only to https, and never off the web.
  bool secure = url.size() >= 8 && curl_strnequal(url.c_str(), "https://", 8);
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(options_.lowSpeedBytesPerSecond));
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options_.lowSpeedWindowSeconds));
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, options_.verifyTls ? 1L : 0L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, options_.verifyTls ? 2L : 0L);
  if (!options_.caFile.empty()) curl_easy_setopt(handle, CURLOPT_CAINFO, options_.caFile.c_str());
  if (!options_.cookieFile.empty()) {
    curl_easy_setopt(handle, CURLOPT_COOKIEFILE, options_.cookieFile.c_str());
    curl_easy_setopt(handle, CURLOPT_COOKIEJAR, options_.cookieFile.c_str());
  }
  if (!options_.proxyHost.empty()) {
    curl_easy_setopt(handle, CURLOPT_PROXY, options_.proxyHost.c_str());
    if (options_.proxyPort > 0) curl_easy_setopt(handle, CURLOPT_PROXYPORT, static_cast<long>(options_.proxyPort));
    if (!options_.proxyUser.empty()) {
      std::string credentials = options_.proxyUser + ":" + options_.proxyPassword;
      curl_easy_setopt(handle, CURLOPT_PROXYUSERPWD, credentials.c_str());
    }
    if (options_.proxyType == 1) curl_easy_setopt(handle, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
    if (options_.proxyType == 2) curl_easy_setopt(handle, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_SOCKS5));
  }
}

StatusOr<std::uint64_t> HttpClient::QueryRemoteSize(const std::string& url) {
  CURL* curl = FreshHandle();
  if (!curl) return Status::IoError("curl_easy_init failed");
  ErrorBuffer error_buffer{};
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer.data());
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  curl_easy_setopt(curl, CURLOPT_HEADER, 0L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connectTimeoutMs));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(options_.timeoutMs));
  ApplyCommonOptions(curl, url);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  CURLcode result = Perform(curl);
  if (result != CURLE_OK) return Status::IoError(TransferFailure(curl, result, error_buffer));
  curl_off_t length = -1;
  curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  if (length > 0) return static_cast<std::uint64_t>(length);
  long status = ResponseStatus(curl);
  return StatusFailure(status, StatusText(status) + (length == 0 ? ", content length 0" : ", no content length"));
}

StatusOr<HttpHeaders> HttpClient::DownloadFile(const std::string& url, const std::string& path,
                                               const ProgressCallback& progress, const CancelToken& cancel) {
  StatusOr<std::uint64_t> size = QueryRemoteSize(url);
  if (!size.ok()) return size.status().WithContext("cannot get remote file size");

  // Made new, so that nothing planted at its name (a link, another name of a user's file) is written.
  NewFile file(Utf8ToWide(path));
  if (!file.ok()) return Status::PosixError("failed to open file " + path, file.error());

  CURL* curl = FreshHandle();
  if (!curl) return Status::IoError("curl_easy_init failed");
  ErrorBuffer error_buffer{};
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer.data());

  HeaderList request_headers(curl_slist_append(nullptr, "Cache-Control: no-cache"), curl_slist_free_all);
  request_headers.reset(curl_slist_append(request_headers.release(), "Pragma: no-cache"));
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, request_headers.get());
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connectTimeoutMs));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 0L);
  ApplyCommonOptions(curl, url);
  ReceivedHeaders headers;
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeaderLine);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &headers);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  BodyContext body{.curl = curl, .file = &file, .headers = &headers};
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBodyData);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  ProgressContext context{.curl = curl,
                          .headers = &headers,
                          .progress = &progress,
                          .cancel = &cancel,
                          .total = *size,
                          .rate = {.window = std::chrono::seconds(options_.averageRateWindowSeconds),
                                   .min_bytes_per_second = options_.minAverageBytesPerSecond}};
  // The progress calls also keep the average-rate rule, so they are always on.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnTransferProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &context);

  CURLcode result = Perform(curl);
  // Some file systems report a failed write only when the file closes.
  if (!file.Close() && result == CURLE_OK) {
    body.error = file.error();
    result = CURLE_WRITE_ERROR;
  }
  if (body.refused_status != 0) return StatusFailure(body.refused_status, StatusText(body.refused_status));
  if (body.refused_encoding) return EncodingFailure(headers.encoding);
  if (result != CURLE_OK) {
    if (context.rate.too_slow) return Status::IoError(TooSlow(curl, options_));
    std::string cause = TransferFailure(curl, result, error_buffer);
    return body.error != 0 ? Status::PosixError(cause + ", write " + path, body.error) : Status::IoError(cause);
  }
  if (long status = ResponseStatus(curl); !IsWholeResource(status)) return StatusFailure(status, StatusText(status));
  if (!IsPlainEncoding(headers.encoding)) return EncodingFailure(headers.encoding);
  return std::move(headers.all);
}

}  // namespace zel
