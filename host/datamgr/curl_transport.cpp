#include "host/datamgr/curl_transport.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "host/datamgr/body_room.h"
#include "host/datamgr/completion_lanes.h"
#include "host/datamgr/curl_exchange.h"

namespace zel {

namespace {

using Clock = std::chrono::steady_clock;

// The longest the network thread sleeps without looking at the waiting exchanges.
constexpr long kLongestPollMs = 1000;

// A completion that throws loses its exception, not the thread that ran it.
void Complete(const Transport::Completion& done, ExchangeResult result) {
  try {
    done(std::move(result));
  } catch (...) {
  }
}

std::string Duration(long milliseconds) {
  return milliseconds % 1000 == 0 ? std::to_string(milliseconds / 1000) + " s" : std::to_string(milliseconds) + " ms";
}

}  // namespace

struct CurlTransport::Shared {
  explicit Shared(CurlTransportOptions options)
      : options(std::move(options)), room(std::make_shared<BodyRoom>(this->options.maxHeldBodyBytes)) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi = curl_multi_init();
    // The network thread resumes the transfers that wait for room.
    if (multi) room->SetOnFreed([multi = multi] { curl_multi_wakeup(multi); });
  }
  ~Shared() {
    room->SetOnFreed(nullptr);
    if (multi) curl_multi_cleanup(multi);
    curl_global_cleanup();
  }

  struct Job {
    const ParamReqInfo* request = nullptr;
    HttpMethod method = HttpMethod::kGet;
    Completion done;
  };

  // Runs `done` with `result` off the network thread, after the completions of its type handed over before; the
  // body's `charge` is let go once the completion has run.
  void Deliver(const ParamReqInfo& request, Completion done, ExchangeResult result,
               std::shared_ptr<BodyRoom::Charge> charge = nullptr) {
    lanes.Post(request.requestType, [done = std::move(done), result = std::move(result),
                                     charge = std::move(charge)]() mutable { Complete(done, std::move(result)); });
  }

  // Asks the network thread to cut every exchange short and to end.
  void Stop() {
    std::lock_guard lock(mutex);
    stopping = true;
    cancelled = true;
    if (multi) curl_multi_wakeup(multi);
  }

  const CurlTransportOptions options;
  const std::shared_ptr<BodyRoom> room;
  CompletionLanes lanes;
  // Used by the network thread only, but for curl_multi_wakeup.
  CURLM* multi = nullptr;
  // Stops synchronous exchanges, which run outside the network thread.
  std::atomic<bool> cancelled{false};
  std::mutex mutex;
  bool stopping = false;
  std::deque<Job> incoming;
};

// The network thread's own state: exchanges running in the multi handle and those waiting for their server.
class CurlTransport::NetworkLoop {
 public:
  explicit NetworkLoop(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

  void Run() {
    // Without a multi handle Send fails every exchange itself.
    if (!shared_->multi) return;
    for (;;) {
      std::deque<Shared::Job> jobs;
      bool stopping = false;
      {
        std::lock_guard lock(shared_->mutex);
        jobs.swap(shared_->incoming);
        stopping = shared_->stopping;
      }
      if (stopping) {
        for (Shared::Job& job : jobs) Deliver(job, ExchangeResult::Failed(kNotStarted));
        FailAll();
        return;
      }
      for (Shared::Job& job : jobs) Admit(std::move(job));
      ExpireWaiting();
      int running = 0;
      curl_multi_perform(shared_->multi, &running);
      CollectFinished();
      ResumeWhenRoom();
      curl_multi_poll(shared_->multi, nullptr, 0, static_cast<int>(PollTimeoutMs()), nullptr);
    }
  }

 private:
  static constexpr const char* kNotStarted = "not started: the host's transport shut down";
  static constexpr const char* kCutShort = "cut short: the host's transport shut down";

  struct Exchange {
    std::unique_ptr<CurlExchange> exchange;
    Shared::Job job;
    Clock::time_point since;
  };
  struct Server {
    size_t running = 0;
    std::deque<Exchange> waiting;
  };

  void Admit(Shared::Job job) {
    auto exchange = std::make_unique<CurlExchange>(*job.request, job.method, shared_->options, nullptr, shared_->room);
    if (!exchange->handle()) {
      Deliver(job, exchange->Finish(CURLE_FAILED_INIT));
      return;
    }
    Server& server = servers_[exchange->server()];
    Exchange waiting{std::move(exchange), std::move(job), Clock::now()};
    if (server.running < std::max<size_t>(1, shared_->options.connectionsPerServer)) {
      Start(server, std::move(waiting));
    } else {
      server.waiting.push_back(std::move(waiting));
    }
  }

  void Start(Server& server, Exchange exchange) {
    CURL* handle = exchange.exchange->handle();
    if (curl_multi_add_handle(shared_->multi, handle) != CURLM_OK) {
      Deliver(exchange.job, ExchangeResult::Failed("libcurl refused to start the exchange"));
      return;
    }
    ++server.running;
    running_.emplace(handle, std::move(exchange));
  }

  // Fails the exchanges that waited their longest for a turn with their server.
  void ExpireWaiting() {
    const auto limit = std::chrono::milliseconds(shared_->options.connectionWaitMs);
    const Clock::time_point now = Clock::now();
    std::deque<Exchange> expired;
    for (auto& [name, server] : servers_) {
      while (!server.waiting.empty() && now - server.waiting.front().since >= limit) {
        expired.push_back(std::move(server.waiting.front()));
        server.waiting.pop_front();
      }
    }
    ForgetIdleServers();
    for (Exchange& exchange : expired) {
      const std::string& server = exchange.exchange->server();
      Deliver(exchange.job,
              ExchangeResult::Failed("waited " + Duration(shared_->options.connectionWaitMs) + " for a connection to " +
                                     (server.empty() ? std::string("its server") : server)));
    }
  }

  void CollectFinished() {
    int left = 0;
    std::vector<CURL*> redirected;
    while (CURLMsg* message = curl_multi_info_read(shared_->multi, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      auto found = running_.find(message->easy_handle);
      if (found == running_.end()) continue;
      CURLcode code = message->data.result;
      curl_multi_remove_handle(shared_->multi, message->easy_handle);
      // A redirect within the server goes on in the server's turn.
      if (found->second.exchange->FollowRedirect(code)) {
        redirected.push_back(found->first);
        continue;
      }
      Finished(found, found->second.exchange->Finish(code));
    }
    for (CURL* handle : redirected) {
      if (curl_multi_add_handle(shared_->multi, handle) != CURLM_OK) {
        Finished(running_.find(handle), ExchangeResult::Failed("libcurl refused to follow the redirect"));
      }
    }
  }

  // Ends an exchange that ran: its server's next one starts before its completion runs, whatever that does.
  void Finished(std::map<CURL*, Exchange>::iterator found, ExchangeResult result) {
    Exchange done = std::move(found->second);
    running_.erase(found);
    Server& server = servers_[done.exchange->server()];
    --server.running;
    if (!server.waiting.empty()) {
      Exchange next = std::move(server.waiting.front());
      server.waiting.pop_front();
      Start(server, std::move(next));
    }
    ForgetIdleServers();
    Deliver(done.job, std::move(result), done.exchange->TakeCharge());
  }

  // Lets the transfers that wait for room go on once there is.
  void ResumeWhenRoom() {
    if (shared_->room->Full()) return;
    for (auto& [handle, exchange] : running_) {
      if (exchange.exchange->paused()) exchange.exchange->Resume();
    }
  }

  long PollTimeoutMs() const {
    long timeout = kLongestPollMs;
    long curl_timeout = -1;
    if (curl_multi_timeout(shared_->multi, &curl_timeout) == CURLM_OK && curl_timeout >= 0) {
      timeout = std::min(timeout, curl_timeout);
    }
    const auto limit = std::chrono::milliseconds(shared_->options.connectionWaitMs);
    const Clock::time_point now = Clock::now();
    for (const auto& [name, server] : servers_) {
      if (server.waiting.empty()) continue;
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(server.waiting.front().since + limit - now);
      timeout = std::min<long>(timeout, std::max<long>(0, left.count() + 1));
    }
    return timeout;
  }

  void ForgetIdleServers() {
    std::erase_if(servers_,
                  [](const auto& entry) { return entry.second.running == 0 && entry.second.waiting.empty(); });
  }

  void FailAll() {
    std::deque<std::pair<Shared::Job, const char*>> ended;
    for (auto& [handle, exchange] : running_) {
      curl_multi_remove_handle(shared_->multi, handle);
      ended.emplace_back(std::move(exchange.job), kCutShort);
    }
    running_.clear();
    for (auto& [name, server] : servers_) {
      for (Exchange& exchange : server.waiting) ended.emplace_back(std::move(exchange.job), kNotStarted);
    }
    servers_.clear();
    for (auto& [job, cause] : ended) Deliver(job, ExchangeResult::Failed(cause));
  }

  void Deliver(Shared::Job& job, ExchangeResult result, std::shared_ptr<BodyRoom::Charge> charge = nullptr) {
    shared_->Deliver(*job.request, std::move(job.done), std::move(result), std::move(charge));
  }

  std::shared_ptr<Shared> shared_;
  std::map<CURL*, Exchange> running_;
  std::map<std::string, Server> servers_;
};

CurlTransport::CurlTransport(CurlTransportOptions options) : shared_(std::make_shared<Shared>(std::move(options))) {
  network_ = std::thread([shared = shared_] { NetworkLoop(shared).Run(); });
}

CurlTransport::~CurlTransport() {
  shared_->Stop();
  network_.join();
  // The network thread has handed every completion over; they run before the transport is gone.
  shared_->lanes.Finish();
}

void CurlTransport::Stop() { shared_->Stop(); }

void CurlTransport::Send(const ParamReqInfo& request, HttpMethod method, Completion done) {
  {
    std::lock_guard lock(shared_->mutex);
    if (!shared_->stopping && shared_->multi) {
      shared_->incoming.push_back({&request, method, std::move(done)});
      curl_multi_wakeup(shared_->multi);
      return;
    }
  }
  Complete(done, ExchangeResult::Failed(shared_->multi ? "not started: the host's transport shut down"
                                                       : "libcurl could not start its network loop"));
}

void CurlTransport::SendAndWait(const ParamReqInfo& request, HttpMethod method, Completion done) {
  CurlExchange exchange(request, method, shared_->options, &shared_->cancelled);
  CURLcode code = exchange.handle() ? curl_easy_perform(exchange.handle()) : CURLE_FAILED_INIT;
  // Bounded: an exchange follows a few redirects at most.
  while (exchange.FollowRedirect(code)) code = curl_easy_perform(exchange.handle());
  Complete(done, exchange.Finish(code));
}

}  // namespace zel
