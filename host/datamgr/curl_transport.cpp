#include "host/datamgr/curl_transport.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace zel {

namespace {

using EasyHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

struct Transfer {
  std::string body;
  size_t maxBodyBytes;
  const std::atomic<bool>* stopping;
};

size_t OnBodyData(char* data, size_t size, size_t count, void* context) {
  auto& transfer = *static_cast<Transfer*>(context);
  size_t length = size * count;
  if (length > transfer.maxBodyBytes - transfer.body.size()) return 0;
  transfer.body.append(data, length);
  return length;
}

int OnTransferProgress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(context)->stopping->load() ? 1 : 0;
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

// The answer's body; empty when the exchange failed.
std::string Perform(CURL* handle, const ParamReqInfo& request, HttpMethod method, const CurlTransportOptions& options,
                    const std::atomic<bool>& stopping) {
  if (!handle) return {};
  curl_easy_reset(handle);
  std::string form;
  if (!EncodeForm(handle, request.params, form)) return {};
  std::string url = request.url;
  HeaderList headers(nullptr, curl_slist_free_all);
  if (method == HttpMethod::kGet) {
    if (!form.empty()) url += (url.find('?') == std::string::npos ? "?" : "&") + form;
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
  } else {
    bool raw = !request.body.empty();
    const std::string& payload = raw ? request.body : form;
    // "Expect:" keeps a larger body from waiting for the server's interim answer.
    for (const char* header :
         {raw ? "Content-Type: application/json" : "Content-Type: application/x-www-form-urlencoded", "Expect:"}) {
      curl_slist* list = curl_slist_append(headers.get(), header);
      if (!list) return {};
      static_cast<void>(headers.release());
      headers.reset(list);
    }
    curl_easy_setopt(handle, CURLOPT_POST, 1L);
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(payload.size()));
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, payload.data());
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
  }

  Transfer transfer{{}, options.maxBodyBytes, &stopping};
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  // An address comes from a configuration file: it may reach the feature servers and nothing else.
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options.caFile.empty()) curl_easy_setopt(handle, CURLOPT_CAINFO, options.caFile.c_str());
  curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, options.timeoutMs);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, OnBodyData);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, OnTransferProgress);
  curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
  if (curl_easy_perform(handle) != CURLE_OK) return {};
  return std::move(transfer.body);
}

// A completion that throws loses its exception, not the thread that ran it.
void Complete(const Transport::Completion& done, std::string body) {
  try {
    done(std::move(body));
  } catch (...) {
  }
}

}  // namespace

struct CurlTransport::Shared {
  explicit Shared(CurlTransportOptions options) : options(std::move(options)) { curl_global_init(CURL_GLOBAL_DEFAULT); }
  ~Shared() { curl_global_cleanup(); }

  struct Job {
    const ParamReqInfo* request = nullptr;
    HttpMethod method = HttpMethod::kGet;
    Completion done;
  };

  const CurlTransportOptions options;
  std::atomic<bool> stopping{false};
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Job> jobs;
};

CurlTransport::CurlTransport(CurlTransportOptions options) : shared_(std::make_shared<Shared>(std::move(options))) {
  size_t count = std::max<size_t>(1, shared_->options.workerCount);
  workers_.reserve(count);
  for (size_t i = 0; i < count; ++i) workers_.emplace_back(RunWorker, shared_);
}

CurlTransport::~CurlTransport() {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stopping = true;
  }
  shared_->wake.notify_all();
  for (auto& worker : workers_) {
    if (worker.get_id() == std::this_thread::get_id()) {
      worker.detach();
    } else {
      worker.join();
    }
  }
}

void CurlTransport::Send(const ParamReqInfo& request, HttpMethod method, Completion done) {
  {
    std::lock_guard lock(shared_->mutex);
    if (!shared_->stopping) {
      shared_->jobs.push_back({&request, method, std::move(done)});
      shared_->wake.notify_one();
      return;
    }
  }
  Complete(done, {});
}

void CurlTransport::SendAndWait(const ParamReqInfo& request, HttpMethod method, Completion done) {
  EasyHandle handle(curl_easy_init(), curl_easy_cleanup);
  Complete(done, Perform(handle.get(), request, method, shared_->options, shared_->stopping));
}

void CurlTransport::RunWorker(std::shared_ptr<Shared> shared) {
  // One handle per worker keeps connections open from one exchange to the next.
  EasyHandle handle(curl_easy_init(), curl_easy_cleanup);
  for (;;) {
    Shared::Job job;
    {
      std::unique_lock lock(shared->mutex);
      shared->wake.wait(lock, [&shared] { return shared->stopping || !shared->jobs.empty(); });
      if (shared->jobs.empty()) return;
      job = std::move(shared->jobs.front());
      shared->jobs.pop_front();
    }
    std::string body = shared->stopping
                           ? std::string()
                           : Perform(handle.get(), *job.request, job.method, shared->options, shared->stopping);
    Complete(job.done, std::move(body));
  }
}

}  // namespace zel
