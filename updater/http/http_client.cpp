#include "updater/http/http_client.h"

#include <algorithm>
#include <fstream>
#include <memory>

namespace zel {

namespace {

using Headers = std::map<std::string, std::string>;
using EasyHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

struct ProgressContext {
  const ProgressCallback* progress;
  const CancelToken* cancel;
  std::int64_t offset;
  std::int64_t total;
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
  auto& file = *static_cast<std::ofstream*>(context);
  file.write(data, static_cast<std::streamsize>(size * count));
  return file.good() ? size * count : 0;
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

HttpResponse Failure(std::string error) {
  HttpResponse response;
  response.error = std::move(error);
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

std::int64_t HttpClient::GetRemoteFileSize(const std::string& url) {
  EasyHandle handle(curl_easy_init(), curl_easy_cleanup);
  if (!handle) return -1;
  CURL* curl = handle.get();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  curl_easy_setopt(curl, CURLOPT_HEADER, 0L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connectTimeoutMs));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(options_.timeoutMs));
  ApplyCommonOptions(curl);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  if (curl_easy_perform(curl) != CURLE_OK) return -1;
  curl_off_t length = -1;
  if (curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK) return -1;
  return length > 0 ? static_cast<std::int64_t>(length) : -1;
}

HttpResponse HttpClient::DownloadFile(const std::string& url, const std::string& path, bool resume,
                                      const ProgressCallback& progress, const CancelToken& cancel) {
  std::int64_t total = GetRemoteFileSize(url);
  if (total == -1) return Failure("cannot get remote file size");

  std::int64_t offset = 0;
  if (resume) {
    std::ifstream existing(path, std::ios::binary | std::ios::ate);
    if (existing) offset = std::max<std::int64_t>(0, existing.tellg());
  }
  bool append = resume && offset > 0;
  std::ofstream file(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
  if (!file) return Failure("failed to open file");

  EasyHandle handle(curl_easy_init(), curl_easy_cleanup);
  if (!handle) return Failure("curl_easy_init failed");
  CURL* curl = handle.get();

  HeaderList request_headers(curl_slist_append(nullptr, "Cache-Control: no-cache"), curl_slist_free_all);
  request_headers.reset(curl_slist_append(request_headers.release(), "Pragma: no-cache"));
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, request_headers.get());
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connectTimeoutMs));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 0L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options_.timeoutMs / 1000));
  ApplyCommonOptions(curl);
  Headers headers;
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeaderLine);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &headers);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBodyData);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &file);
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
  if (result != CURLE_OK) {
    response.error = curl_easy_strerror(result);
  } else {
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    response.headers = std::move(headers);
  }
  return response;
}

}  // namespace zel
