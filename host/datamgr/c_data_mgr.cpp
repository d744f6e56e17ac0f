/*
 * Keeps observers, sync handlers and sinks under one mutex and calls them only after copying them
 * out, so a callback may register or replace entries without taking that mutex twice. Each
 * interface request is announced to the exchange observer, then handed to the transport with a
 * completion from CompletionOf, which counts it in the shared UnderWay until its callback has run.
 * WaitUntilAnswered and StopExchanges wait on that count. The user queries read the current host
 * profile on each call.
 */
#include "host/datamgr/c_data_mgr.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <iostream>

#include "host/datamgr/answer_delivery.h"
#include "host/datamgr/data_store.h"
#include "host/datamgr/host_session.h"
#include "host/datamgr/offline_transport.h"
#include "host/datamgr/qv_time_td.h"
#include "host/datamgr/terminal_text.h"

namespace zel {

// Held by this object and by every completion, so the count, the condition and the failure sink
// outlive the manager while completions still run.
struct CDataMgr::UnderWay {
  std::mutex mutex;
  std::condition_variable answered;
  size_t count = 0;
  bool stopped = false;
  ExchangeFailureSink failureSink;
};

CDataMgr::CDataMgr(std::unique_ptr<Transport> transport)
    : under_way_(std::make_shared<UnderWay>()),
      transport_(transport ? std::move(transport) : std::make_unique<OfflineTransport>()) {}

// Members declared after transport_ (mutex_, the handlers and sinks) would otherwise be destroyed
// before it. Resetting it first ends the transport while they still exist.
CDataMgr::~CDataMgr() {
  // Completions still to come use this object.
  transport_.reset();
}

void CDataMgr::RegisterObserverItem(QVManagerType type, QVDataMgrObject* observer) {
  if (!observer) return;
  std::lock_guard lock(mutex_);
  std::pair item(type, observer);
  // A linear search keeps each type and observer pair once and keeps registration order, which
  // DispatchRequest follows.
  if (std::find(observers_.begin(), observers_.end(), item) == observers_.end()) observers_.push_back(item);
}

bool CDataMgr::DispatchRequest(QVManagerType type, QvRequest* request) {
  std::vector<QVDataMgrObject*> observers;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [registered_type, observer] : observers_) {
      if (registered_type == type) observers.push_back(observer);
    }
  }
  // any_of stops at the first observer whose Dispatch returns true, so later observers never see
  // the request.
  return std::any_of(observers.begin(), observers.end(),
                     [request](QVDataMgrObject* observer) { return observer->Dispatch(request); });
}

void CDataMgr::CreateGetInterface(std::shared_ptr<ParamReqInfo> request) {
  Announce(request.get(), DataMgrSender::kGet);
  Send(std::move(request), HttpMethod::kGet);
}

void CDataMgr::CreateGetInterfaceSync(std::shared_ptr<ParamReqInfo> request) {
  if (!request) return;
  Announce(request.get(), DataMgrSender::kGetSync);
  const ParamReqInfo& exchange = *request;
  transport_->SendAndWait(exchange, HttpMethod::kGet, CompletionOf(std::move(request)));
}

void CDataMgr::CreatePostInterface(std::shared_ptr<ParamReqInfo> request) {
  Announce(request.get(), DataMgrSender::kPost);
  Send(std::move(request), HttpMethod::kPost);
}

void CDataMgr::CreatePostInfoCenter(std::shared_ptr<ParamReqInfo> request) {
  Announce(request.get(), DataMgrSender::kPostInfoCenter);
  Send(std::move(request), HttpMethod::kPostInfoCenter);
}

void CDataMgr::Send(std::shared_ptr<ParamReqInfo> request, HttpMethod method) {
  if (!request) return;
  // The reference is taken before the request moves into the completion, which keeps that same
  // object alive while the transport reads it.
  const ParamReqInfo& exchange = *request;
  transport_->Send(exchange, method, CompletionOf(std::move(request)));
}

Transport::Completion CDataMgr::CompletionOf(std::shared_ptr<ParamReqInfo> request) {
  {
    std::lock_guard lock(under_way_->mutex);
    // Counted before the transport has the request, so a wait begun after sending sees it.
    ++under_way_->count;
  }
  // Captures under_way_ rather than this, so the completion may run after the manager is gone.
  return [under_way = under_way_, request = std::move(request)](ExchangeResult result) mutable {
    // Counted as answered also when the callback throws, and only once the request is let go, so that whoever
    // waits may then unload the code behind it.
    struct Answered {
      UnderWay& under_way;
      ~Answered() {
        std::lock_guard lock(under_way.mutex);
        --under_way.count;
        under_way.answered.notify_all();
      }
    } answered{*under_way};
    // A local declared after answered is destroyed before it, so the request is released before
    // the count drops.
    std::shared_ptr<ParamReqInfo> answering = std::move(request);
    if (!result.answered()) {
      // The sink is copied under the mutex and called outside it, with the transport's cause and
      // HTTP status, before the callback.
      ExchangeFailureSink failure_sink;
      {
        std::lock_guard lock(under_way->mutex);
        failure_sink = under_way->failureSink;
      }
      if (failure_sink)
        failure_sink({answering->requestType, answering->url, result.status.cause(), result.httpStatus});
    }
    // A request without a callback has nothing to hear.
    if (answering->callback) {
      // Shared with the stores, which keep the body without a copy when the completion asks them to.
      auto shared_body = std::make_shared<const std::string>(std::move(result.body));
      // Lives exactly as long as the callback call, so ShareBytes finds this body on this thread
      // only while the callback runs.
      AnswerDelivery delivery(shared_body);
      // An empty body reaches the callback as a null pointer with length 0.
      answering->callback(answering, shared_body->empty() ? nullptr : shared_body->data(),
                          static_cast<uint32_t>(shared_body->size()));
    }
  };
}

void CDataMgr::SetExchangeObserver(ExchangeObserver observer) {
  std::lock_guard lock(mutex_);
  exchange_observer_ = std::move(observer);
}

void CDataMgr::Announce(const ParamReqInfo* request, DataMgrSender sender) {
  if (!request) return;
  ExchangeObserver observer;
  {
    std::lock_guard lock(mutex_);
    observer = exchange_observer_;
  }
  if (observer) observer(*request, sender);
}

bool CDataMgr::WaitUntilAnswered(std::chrono::milliseconds timeout) {
  std::unique_lock lock(under_way_->mutex);
  // The predicate is tested before the first wait, so a count already at zero returns at once.
  // stopped ends the wait early, but the result still reports whether the count reached zero.
  under_way_->answered.wait_for(lock, timeout, [this] { return under_way_->count == 0 || under_way_->stopped; });
  return under_way_->count == 0;
}

bool CDataMgr::StopExchanges(std::chrono::milliseconds timeout) {
  {
    std::lock_guard lock(under_way_->mutex);
    // Waiters are woken before the transport stops, so WaitUntilAnswered returns while the
    // remaining completions still run.
    under_way_->stopped = true;
  }
  under_way_->answered.notify_all();
  transport_->Stop();
  std::unique_lock lock(under_way_->mutex);
  // Waits on the count alone, until every completion has run or the timeout passes.
  return under_way_->answered.wait_for(lock, timeout, [this] { return under_way_->count == 0; });
}

void CDataMgr::SetDataArrivalSink(DataArrivalSink sink) {
  std::lock_guard lock(mutex_);
  sink_ = std::move(sink);
}

void CDataMgr::NotifyDataArrival(void* window, uint32_t message, int32_t request_type, intptr_t lparam) {
  DataArrivalSink sink;
  {
    std::lock_guard lock(mutex_);
    sink = sink_;
  }
  if (sink) sink({window, message, request_type, lparam});
}

void CDataMgr::SetExchangeFailureSink(ExchangeFailureSink sink) {
  std::lock_guard lock(under_way_->mutex);
  // Kept in UnderWay under its mutex because completions read it there, possibly after the manager
  // is gone.
  under_way_->failureSink = std::move(sink);
}

void CDataMgr::ReportFailedAnswer(const ParamReqInfo& request, std::string cause) {
  ExchangeFailureSink failure_sink;
  {
    std::lock_guard lock(under_way_->mutex);
    failure_sink = under_way_->failureSink;
  }
  if (failure_sink) failure_sink({request.requestType, request.url, std::move(cause), 0});
}

void CDataMgr::ReportUnreadableFile(const std::string& what) {
  // One write, so that lines of several threads do not mix.
  std::cerr << TerminalText(what) + "\n" << std::flush;
}

void CDataMgr::RegisterSyncNotification(const std::string& name, SyncHandler handler) {
  std::lock_guard lock(mutex_);
  sync_handlers_[name] = std::move(handler);
}

bool CDataMgr::SendSyncNotification(const std::string& name, std::shared_ptr<QVAsyncMessage> message) {
  SyncHandler handler;
  {
    std::lock_guard lock(mutex_);
    auto found = sync_handlers_.find(name);
    if (found == sync_handlers_.end()) return false;
    handler = found->second;
  }
  // A handler registered but empty counts as no answer: false.
  return handler && handler(std::move(message));
}

bool CDataMgr::GetUserPower(const std::string& right, std::shared_ptr<const QVUserPowerV2>* power) {
  auto profile = CurrentHostProfile();
  if (profile->userId.empty()) return false;
  auto found = profile->rights.find(right);
  if (found == profile->rights.end()) return false;
  const std::optional<uint32_t>& expiry = found->second;
  if (!expiry) return true;
  if (power) *power = std::make_shared<const QVUserPowerV2>(QVUserPowerV2{right, *expiry});
  // power is set before the expiry test, so a right that has ended still fills it but returns
  // false. For example, expiry 100 against a timestamp of 150 gives false.
  return *expiry > QVTimeTD::GetTickCount().toTimeStamp();
}

std::optional<std::string> CDataMgr::ConvertUserGroupID(const std::string& group_id) {
  auto profile = CurrentHostProfile();
  auto found = profile->userGroups.find(group_id);
  if (found == profile->userGroups.end()) return std::nullopt;
  return found->second;
}

bool CDataMgr::GetUserConfig(const std::string& key, std::string& value) {
  return ReadStoreEntry(UserStoreFolder("config"), key, value);
}

bool CDataMgr::SetUserConfig(const std::string& key, const std::string& value) {
  return WriteStoreEntry(UserStoreFolder("config"), key, value);
}

bool CDataMgr::GetAllSelfGroupName(std::wstring& name, SELF_GROUP_TYPE kind) {
  auto profile = CurrentHostProfile();
  if (kind != SELF_GROUP_TYPE::kAllStocks || profile->userId.empty() || profile->allStocksGroup.empty()) return false;
  name = profile->allStocksGroup;
  return true;
}

bool CDataMgr::GetSelfGroups(std::vector<std::wstring>& groups, SELF_GROUP_TYPE kind) {
  std::wstring all;
  // The all-stocks kind yields its single group name. Both kinds append to groups rather than
  // replace it.
  if (kind == SELF_GROUP_TYPE::kAllStocks) {
    if (!GetAllSelfGroupName(all, kind)) return false;
    groups.push_back(all);
    return true;
  }
  auto profile = CurrentHostProfile();
  if (kind != SELF_GROUP_TYPE::kUserGroups || profile->userId.empty()) return false;
  for (const WatchListGroup& group : profile->watchLists) groups.push_back(group.name);
  return true;
}

std::shared_ptr<QVSelfSSInfo> CDataMgr::GetSelfStockInfo(const std::wstring& group, SELF_GROUP_TYPE kind) {
  auto profile = CurrentHostProfile();
  if (profile->userId.empty()) return nullptr;
  if (kind == SELF_GROUP_TYPE::kUserGroups) {
    for (const WatchListGroup& list : profile->watchLists) {
      if (list.name == group) return std::make_shared<QVSelfSSInfo>(QVSelfSSInfo{list.stocks});
    }
    return nullptr;
  }
  // The all-stocks group answers only when asked for by its exact name.
  if (kind != SELF_GROUP_TYPE::kAllStocks || profile->allStocksGroup.empty() || group != profile->allStocksGroup) {
    return nullptr;
  }
  // Every stock once, in the order of the groups, then those in no group.
  auto all = std::make_shared<QVSelfSSInfo>();
  // Stocks are matched on market and code only. Each add scans the whole list, so a stock in two
  // groups stays at the place of its first group.
  auto add = [&](const QVSelfStockEntry& stock) {
    bool seen = std::any_of(all->entries.begin(), all->entries.end(), [&](const QVSelfStockEntry& entry) {
      return entry.market == stock.market && entry.code == stock.code;
    });
    if (!seen) all->entries.push_back(stock);
  };
  for (const WatchListGroup& list : profile->watchLists) std::for_each(list.stocks.begin(), list.stocks.end(), add);
  std::for_each(profile->ungroupedStocks.begin(), profile->ungroupedStocks.end(), add);
  return all;
}

}  // namespace zel
