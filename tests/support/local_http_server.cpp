#include "tests/support/local_http_server.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace zel {

namespace {

void WriteSelfSignedCertificate(const std::string& cert_path, const std::string& key_path) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  if (!key || !cert) throw std::runtime_error("cannot make a test certificate");
  // Version value 2 means X.509 v3, which the extensions below need.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  // Valid from an hour ago, to absorb clock skew, for seven days.
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 7 * 24 * 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(cert, name);

  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
  for (auto [id, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"},
                           std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, id, value);
    X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
  }
  // Issuer and subject are the same name and the certificate is signed with its own key, so it
  // verifies against itself.
  X509_sign(cert, key, EVP_sha256());

  FILE* cert_file = std::fopen(cert_path.c_str(), "wb");
  FILE* key_file = std::fopen(key_path.c_str(), "wb");
  if (!cert_file || !key_file) throw std::runtime_error("cannot write a test certificate");
  PEM_write_X509(cert_file, cert);
  PEM_write_PrivateKey(key_file, key, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(cert_file);
  std::fclose(key_file);
  X509_free(cert);
  EVP_PKEY_free(key);
}

}  // namespace

LocalHttpServer::LocalHttpServer(Scheme scheme) : scheme_(scheme) {
  if (scheme_ == Scheme::kHttp) {
    server_ = std::make_unique<httplib::Server>();
    return;
  }
  // The certificate and key live in folder_, so they go away with the server.
  std::string cert = (folder_.path() / "cert.pem").string();
  std::string key = (folder_.path() / "key.pem").string();
  WriteSelfSignedCertificate(cert, key);
  server_ = std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
}

LocalHttpServer::~LocalHttpServer() { Stop(); }

void LocalHttpServer::Start() {
  // Binding to port 0 through bind_to_any_port picks a free port and returns it; a port of 0 or
  // below means the bind failed.
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("cannot bind a test server on 127.0.0.1");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // A stop that comes before the server runs would be lost, and Stop would wait for ever.
  for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
       !server_->is_running() && std::chrono::steady_clock::now() < deadline;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void LocalHttpServer::Stop() {
  // Without a running thread it returns at once, so calling it before Start or a second time, as
  // the destructor may, does nothing.
  if (!thread_.joinable()) return;
  server_->stop();
  thread_.join();
}

std::string LocalHttpServer::BaseUrl() const {
  return std::string(scheme_ == Scheme::kHttp ? "http" : "https") + "://127.0.0.1:" + std::to_string(port_);
}

std::string LocalHttpServer::CaCertPath() const { return (folder_.path() / "cert.pem").string(); }

}  // namespace zel
