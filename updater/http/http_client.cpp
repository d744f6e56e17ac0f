#include "updater/http/http_client.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fstream>
#include <memory>

namespace zel {

namespace {

using Headers = std::map<std::string, std::string>;
using EasyHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;
using ErrorBuffer = std::array<char, CURL_ERROR_SIZE>;

struct ProgressContext {
  const ProgressCallback* progress;
  const CancelToken* cancel;
  std::int64_t offset;
  std::int64_t total;
};

struct BodyContext {
  std::ofstream* file;
  // errno of the write that failed, 0 while every write succeeded.
  int error = 0;
};

size_t OnHeaderLine(char* data, size_t size, size_t count, void* context) {
  size_t length = size * count;
  std::string_view line(data, length);
  size_t colon = line.find(':');
  if (colon == std::string_view::npos) return length;
  std::string_view name = line.substr(0, colon);
  while (!name.empty() && (name.back() == '\r' || name.back() == ' ')) name.remove_suffix(1);
  std::string_view value = line.substr(colon + 1);
  while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  while (!value.empty() && (value.back() == '\r' || value.back() == '\n')) value.remove_suffix(1);
  if (!name.empty()) (*static_cast<Headers*>(context))[std::string(name)] = std::string(value);
  return length;
}

size_t OnBodyData(char* data, size_t size, size_t count, void* context) {
  auto& body = *static_cast<BodyContext*>(context);
  errno = 0;
  body.file->write(data, static_cast<std::streamsize>(size * count));
  if (body.file->good()) return size * count;
  body.error = errno != 0 ? errno : EIO;
  return 0;
}

int OnTransferProgress(void* context, curl_off_t download_total, curl_off_t downloaded, curl_off_t, curl_off_t) {
  auto& state = *static_cast<ProgressContext*>(context);
  if (*state.cancel && state.cancel->get()->load()) return 1;
  if (!*state.progress) return 0;
  if (download_total > 0) {
    (*state.progress)(static_cast<double>(state.offset + downloaded), static_cast<double>(state.total));
  } else {
    (*state.progress)(static_cast<double>(downloaded), -1.0);
  }
  return 0;
}

std::string StatusText(long status) { return "HTTP " + std::to_string(status); }

// libcurl's text for `code`, its error buffer when that says more, and the HTTP status when one arrived.
std::string TransferFailure(CURL* curl, CURLcode code, const ErrorBuffer& buffer) {
  std::string cause = curl_easy_strerror(code);
  std::string_view detail(buffer.data());
  if (!detail.empty() && detail != cause) cause += ": " + std::string(detail);
  long status = 0;
  if (curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status > 0) {
    cause += ", " + StatusText(status);
  }
  return cause;
}

HttpResponse Failure(std::string error, Status cause) {
  HttpResponse response;
  response.error = std::move(error);
  response.cause = std::move(cause);
  return response;
}

}  // namespace

HttpClient::HttpClient() { curl_global_init(CURL_GLOBAL_ALL); }

HttpClient::~HttpClient() {
  pool_.Stop();
  curl_global_cleanup();
}

void HttpClient::ApplyCommonOptions(CURL* handle) const {
  curl_easy_setopt(handle, CURLOPT_USERAGENT, options_.userAgent.c_str());
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, options_.followRedirects ? 1L : 0L);
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, static_cast<long>(options_.maxRedirects));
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

RemoteSize HttpClient::QueryRemoteSize(const std::string& url) {
  EasyHandle handle(curl_easy_init(), curl_easy_cleanup);
  if (!handle) return {.bytes = -1, .cause = Status::Error("curl_easy_init failed")};
  CURL* curl = handle.get();
  ErrorBuffer error_buffer{};
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer.data());
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  curl_easy_setopt(curl, CURLOPT_HEADER, 0L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connectTimeoutMs));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(options_.timeoutMs));
  ApplyCommonOptions(curl);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  CURLcode result = curl_easy_perform(curl);
  if (result != CURLE_OK) return {.bytes = -1, .cause = Status::Error(TransferFailure(curl, result, error_buffer))};
  curl_off_t length = -1;
  curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  if (length > 0) return {.bytes = static_cast<std::int64_t>(length), .cause = {}};
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  return {.bytes = -1,
          .cause = Status::Error(StatusText(status) + (length == 0 ? ", content length 0" : ", no content length"))};
}

HttpResponse HttpClient::DownloadFile(const std::string& url, const std::string& path, bool resume,
                                      const ProgressCallback& progress, const CancelToken& cancel) {
  RemoteSize size = QueryRemoteSize(url);
  if (size.bytes == -1) {
    return Failure("cannot get remote file size", Status::Error("cannot get remote file size: " + size.cause.cause()));
  }
  std::int64_t total = size.bytes;

  std::int64_t offset = 0;
  if (resume) {
    std::ifstream existing(path, std::ios::binary | std::ios::ate);
    if (existing) offset = std::max<std::int64_t>(0, existing.tellg());
  }
  bool append = resume && offset > 0;
  errno = 0;
  std::ofstream file(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
  if (!file) {
    int error = errno != 0 ? errno : EIO;
    return Failure("failed to open file", Status::PosixError("failed to open file " + path, error));
  }

  EasyHandle handle(curl_easy_init(), curl_easy_cleanup);
  if (!handle) return Failure("curl_easy_init failed", Status::Error("curl_easy_init failed"));
  CURL* curl = handle.get();
  ErrorBuffer error_buffer{};
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer.data());

  HeaderList request_headers(curl_slist_append(nullptr, "Cache-Control: no-cache"), curl_slist_free_all);
  request_headers.reset(curl_slist_append(request_headers.release(), "Pragma: no-cache"));
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, request_headers.get());
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connectTimeoutMs));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 0L);
  ApplyCommonOptions(curl);
  Headers headers;
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeaderLine);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &headers);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  BodyContext body{&file};
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBodyData);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  ProgressContext context{&progress, &cancel, offset, total};
  if (progress || cancel) {
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnTransferProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &context);
  } else {
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 1L);
  }
  if (append) curl_easy_setopt(curl, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(offset));

  HttpResponse response;
  CURLcode result = curl_easy_perform(curl);
  // The last buffered bytes reach the file only here; a full disk may refuse them too.
  if (result == CURLE_OK) {
    errno = 0;
    file.close();
    if (!file) {
      body.error = errno != 0 ? errno : EIO;
      result = CURLE_WRITE_ERROR;
    }
  }
  if (result != CURLE_OK) {
    response.error = curl_easy_strerror(result);
    std::string cause = TransferFailure(curl, result, error_buffer);
    response.cause = body.error != 0 ? Status::PosixError(cause + ", write " + path, body.error) : Status::Error(cause);
    return response;
  }
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
  response.headers = std::move(headers);
  if (response.status < 200 || response.status > 299) response.cause = Status::Error(StatusText(response.status));
  return response;
}

}  // namespace zel
