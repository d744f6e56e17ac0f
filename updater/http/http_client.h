// The update program's HTTP(S) client over libcurl: the size of a resource and its download into a file.
// Operations are synchronous and run on the calling thread; one operation at a time per client. The cancel
// token may be set from any thread.
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "updater/common/status.h"
#include "updater/http/http_worker_pool.h"
#include "updater/http/progress_callback.h"

namespace zel {

struct HttpClientOptions {
  int timeoutSeconds = 30;
  int connectTimeoutSeconds = 10;
  // Peer and host-name verification against the system's certificate authorities (or caFile).
  bool verifyTls = true;
  // PEM file of the certificate authorities to trust instead of the system's; empty: the system's.
  std::string caFile;
  std::string userAgent = "HttpClient/1.0";
  bool followRedirects = true;
  // Hops of a redirect chain before the exchange fails; a loop ends there.
  int maxRedirects = 5;
  // Cookie file and cookie jar at once, when non-empty.
  std::string cookieFile;
  // 1 HTTP, 2 SOCKS5, anything else the library's default.
  int proxyType = 0;
  std::string proxyHost;
  int proxyPort = 0;
  std::string proxyUser;
  std::string proxyPassword;
  int connectTimeoutMs = connectTimeoutSeconds * 1000;
  // Whole transfer of the size request.
  int timeoutMs = timeoutSeconds * 1000;
  // An exchange whose rate stays below lowSpeedBytesPerSecond for lowSpeedWindowSeconds is a stall and fails
  // as a time-out: a server that trickles a few bytes a second never holds the program for long.
  int lowSpeedBytesPerSecond = 1024;
  int lowSpeedWindowSeconds = 60;
};

// The answer of a body-less size request.
struct RemoteSize {
  // -1 when unknown, 0 or unreachable.
  std::int64_t bytes = -1;
  // Why there is no size: libcurl's text with its error buffer, or the HTTP status without a length.
  Status cause;
};

struct HttpResponse {
  // 0 until a transfer completes.
  long status = 0;
  // Downloads leave it empty.
  std::string body;
  // Empty on success, also for HTTP error statuses.
  std::string error;
  // Ok for a whole 2xx answer in the file; otherwise everything known of why not: `error` with libcurl's error
  // buffer and the HTTP status, errno's text for the file, or the HTTP status alone.
  Status cause;
  // Every response of a redirect chain; a later header replaces an earlier one of the same name.
  std::map<std::string, std::string> headers;
};

// Set it to stop the running transfer at its next progress report.
using CancelToken = std::shared_ptr<std::atomic<bool>>;

class HttpClient {
 public:
  // Starts the worker pool and libcurl's global state; create it through std::make_shared.
  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  HttpClientOptions& options() { return options_; }

  // Content length announced for `url` (a body-less request), or -1 when unknown, 0 or unreachable.
  std::int64_t GetRemoteFileSize(const std::string& url) { return QueryRemoteSize(url).bytes; }
  // The same, with the cause when there is no size.
  RemoteSize QueryRemoteSize(const std::string& url);

  // Downloads `url` into the file `path` (UTF-8). With `resume`, a non-empty file is continued from its
  // end. Progress reports (bytes in the file, full size), or (bytes received, -1) while the size is unknown.
  HttpResponse DownloadFile(const std::string& url, const std::string& path, bool resume,
                            const ProgressCallback& progress, const CancelToken& cancel);

 private:
  // Also the stall limit and the redirect bound, which every exchange shares.
  void ApplyCommonOptions(CURL* handle) const;

  HttpClientOptions options_;
  HttpWorkerPool pool_;
};

}  // namespace zel
