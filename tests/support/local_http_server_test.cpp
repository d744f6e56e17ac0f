/*
 * Checks that LocalHttpServer answers over HTTP and over HTTPS with libcurl. For HTTPS, a fetch
 * that trusts CaCertPath's certificate must get the body, and a fetch with the default trust store
 * must not.
 */
#include "tests/support/local_http_server.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

namespace zel {
namespace {

// libcurl write callback: returning the full byte count accepts the data, and any other value
// makes curl abort the transfer.
size_t Append(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

std::string Fetch(const std::string& url, const std::string& ca_file) {
  std::string body;
  CURL* curl = curl_easy_init();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  // With an empty CA file, curl keeps its default trust store.
  if (!ca_file.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, ca_file.c_str());
  CURLcode result = curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  return result == CURLE_OK ? body : "error: " + std::string(curl_easy_strerror(result));
}

TEST(LocalHttpServerTest, ServesHttpAndVerifiableHttps) {
  for (auto scheme : {LocalHttpServer::Scheme::kHttp, LocalHttpServer::Scheme::kHttps}) {
    LocalHttpServer server(scheme);
    server.server().Get("/hello", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("hi", "text/plain");
    });
    server.Start();
    bool https = scheme == LocalHttpServer::Scheme::kHttps;
    EXPECT_EQ(Fetch(server.BaseUrl() + "/hello", https ? server.CaCertPath() : ""), "hi");
    if (https) {
      // The self-signed certificate is not in the default store, so verification fails and Fetch
      // returns its "error: " text.
      EXPECT_NE(Fetch(server.BaseUrl() + "/hello", ""), "hi");
    }
  }
}

}  // namespace
}  // namespace zel
