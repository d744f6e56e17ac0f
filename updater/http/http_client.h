// The update program's HTTP(S) client over libcurl: the size of a resource and its download into a file.
// Operations are synchronous and run on the calling thread; one operation at a time per client. The cancel
// token may be set from any thread. One transfer handle serves every operation of a client, so that the size
// query and the download that follows it (and the next file's) share a kept-alive connection.
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "updater/common/status.h"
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
  // An exchange whose rate stays below lowSpeedBytesPerSecond for lowSpeedWindowSeconds has gone silent and
  // fails as a time-out.
  int lowSpeedBytesPerSecond = 1;
  int lowSpeedWindowSeconds = 20;
  // A download that receives less than minAverageBytesPerSecond on average over a window of
  // averageRateWindowSeconds fails too: a server that trickles a few bytes a second never holds the program for
  // long.
  int minAverageBytesPerSecond = 1024;
  int averageRateWindowSeconds = 60;
};

// Response headers by name; of two with one name, the later counts.
using HttpHeaders = std::map<std::string, std::string>;

// Set it to stop the running transfer at its next progress report.
using CancelToken = std::shared_ptr<std::atomic<bool>>;

class HttpClient {
 public:
  // Starts libcurl's global state; create it through std::make_shared.
  HttpClient();
  // Closes the kept connection before libcurl's global state goes.
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  HttpClientOptions& options() { return options_; }

  // Content length announced for `url` (a body-less request); a failure when it is unknown, 0 or unreachable:
  // libcurl's text with its error buffer, or the HTTP status without a length.
  StatusOr<std::uint64_t> QueryRemoteSize(const std::string& url);

  // Downloads `url` into the file `path` (UTF-8), made new (whatever stands at its name is removed, never written
  // through), and returns the headers of every response of its redirect chain. Progress reports (bytes in the
  // file, full size), or (bytes received, -1) while the size is unknown. Only a 200 answer whose body arrives
  // whole (as long as announced) and as it is (without a Content-Encoding) is the resource: the body of any other
  // answer (an error page, a 206 with part of the resource, an encoded body) never reaches the file nor the
  // progress; the transfer stops at its first bytes, with the status or the encoding as its cause (kNotFound for
  // 404 and 410). Any other failure says what is known of it: libcurl's text with its error buffer and the HTTP
  // status, or errno's text for the file.
  StatusOr<HttpHeaders> DownloadFile(const std::string& url, const std::string& path, const ProgressCallback& progress,
                                     const CancelToken& cancel);

 private:
  // Also the silence limit and the redirects' bound and schemes (those of `url`), which every exchange shares.
  void ApplyCommonOptions(CURL* handle, const std::string& url) const;
  CURLcode Perform(CURL* handle) const;
  // The client's handle with every option back at its default, its connections kept; null when libcurl
  // cannot make one.
  CURL* FreshHandle();

  HttpClientOptions options_;
  std::unique_ptr<CURL, void (*)(CURL*)> handle_{nullptr, curl_easy_cleanup};
};

}  // namespace zel
