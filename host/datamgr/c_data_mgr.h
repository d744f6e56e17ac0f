// The host's data manager: hands requests to the observers that plug-ins register, sends their interface
// requests through a transport, delivers notifications to windows, answers named queries, and tells about the
// signed-in user. Any thread unless noted.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/datamgr/exchange_observer.h"
#include "host/datamgr/param_req_info.h"
#include "host/datamgr/qv_async_message.h"
#include "host/datamgr/qv_data_mgr_object.h"
#include "host/datamgr/qv_self_ss_info.h"
#include "host/datamgr/qv_user_power.h"
#include "host/datamgr/transport.h"
#include "platform/com/c_unknown.h"
#include "platform/window/window_messages.h"

namespace zel {

// The host's record of an indicator pool's application; the data manager keeps none.
struct IndPoolApplyInfo;

class CDataMgr : public CUnknown {
 public:
  // How the host sends and posts extended data messages to a window, and broadcast commands.
  using ExDataMessage =
      std::function<int32_t(WindowHandle window, uint32_t message, uint32_t first, uint32_t second, int32_t value)>;
  using BroadcastCommand = std::function<int32_t(uint32_t command, int32_t value)>;

  // What a window receives when the data it asked for has arrived.
  struct DataArrival {
    void* window = nullptr;
    uint32_t message = 0;
    int32_t requestType = 0;
    intptr_t lparam = 0;
  };
  using DataArrivalSink = std::function<void(const DataArrival& arrival)>;

  // What the host hears of an exchange that brought no answer, before the request's callback runs with no body.
  struct ExchangeFailure {
    int32_t requestType = 0;
    std::string url;
    std::string cause;
    // The status of the answer that came instead, 0 when none came.
    long httpStatus = 0;
  };
  using ExchangeFailureSink = std::function<void(const ExchangeFailure& failure)>;

  // Without a transport every exchange fails at once (an empty answer).
  explicit CDataMgr(std::unique_ptr<Transport> transport);
  // Waits for the exchanges still under way, as the transport does when it goes.
  ~CDataMgr() override;

  // An observer registered again under the same type stays registered once. The observer must stay alive
  // while the host dispatches to it.
  virtual void RegisterObserverItem(QVManagerType type, QVDataMgrObject* observer);
  // The host's side: offers `request` to the observers of `type` in the order they registered, until one takes
  // it. Calls them on this thread.
  bool DispatchRequest(QVManagerType type, QvRequest* request);

  // Each keeps the request until the transport has answered, then calls its callback (if it has one) with the
  // request, the body and its length. The synchronous form returns once the callback has run.
  void CreateGetInterface(std::shared_ptr<ParamReqInfo> request);
  void CreateGetInterfaceSync(std::shared_ptr<ParamReqInfo> request);
  void CreatePostInterface(std::shared_ptr<ParamReqInfo> request);
  void CreatePostInfoCenter(std::shared_ptr<ParamReqInfo> request);
  // The host's side: waits up to `timeout` until every request sent so far has had its callback; false when some
  // are still under way, at once when StopExchanges has been called.
  bool WaitUntilAnswered(std::chrono::milliseconds timeout);
  // The host's side, before it unloads the plug-ins whose code the callbacks run: cuts every exchange short and
  // sends no more (each request still has its callback, with no body), then waits up to `timeout` until every
  // callback has run; false when some still runs.
  bool StopExchanges(std::chrono::milliseconds timeout);
  // The host's side: hears of every request that a sender hands out, before it goes; none: nobody hears.
  void SetExchangeObserver(ExchangeObserver observer);

  // How the host receives notifications (a DataArrivalQueue posts them to a host thread); without a sink they are
  // dropped.
  void SetDataArrivalSink(DataArrivalSink sink);
  void NotifyDataArrival(void* window, uint32_t message, int32_t request_type, intptr_t lparam);
  // Called on the thread that completes the exchange; without a sink failures go unheard.
  void SetExchangeFailureSink(ExchangeFailureSink sink);
  // The plug-in's side: an answer came but could not be made into records (too large for them, or memory ran
  // out); the failure sink hears of it as of an exchange that brought no answer.
  void ReportFailedAnswer(const ParamReqInfo& request, std::string cause);
  // The plug-in's side: a file of the installation that it cannot read, named with the cause ("address table
  // unreadable: Config/urlcom.xml.yt: not a regular file"). Standard error hears of it, escaped for the terminal, as
  // it hears of the data folder's refusals.
  void ReportUnreadableFile(const std::string& what);

  // A name registered again gets the new handler.
  void RegisterSyncNotification(const std::string& name, SyncHandler handler);
  // The host's side: asks the handler registered under `name` on this thread; false when there is none.
  bool SendSyncNotification(const std::string& name, std::shared_ptr<QVAsyncMessage> message);

  // Whether the signed-in user holds `right`. When the host knows when the right ends, `power` (if given)
  // receives that record, also for a right that has ended; otherwise `power` is left as it was.
  bool GetUserPower(const std::string& right, std::shared_ptr<const QVUserPowerV2>* power);
  // The server form of a user-group identifier; none for a group the host does not know.
  std::optional<std::string> ConvertUserGroupID(const std::string& group_id);
  // The signed-in user's settings, kept across runs in the host's data folder.
  bool GetUserConfig(const std::string& key, std::string& value);
  bool SetUserConfig(const std::string& key, const std::string& value);

  // Defined here for the plug-ins, which carry copies the host looks up (datacom/plugin/c_data_mgr_shared.cpp).
  // Set by the host's thread before requests flow.
  void SetSendExDataMessage(ExDataMessage send) { send_ex_data_message_ = std::move(send); }
  void SetPostExDataMessage(ExDataMessage post) { post_ex_data_message_ = std::move(post); }
  void SetSendBroadcastCommand(BroadcastCommand send) { send_broadcast_command_ = std::move(send); }
  void SetPostBroadcastCommand(BroadcastCommand post) { post_broadcast_command_ = std::move(post); }
  std::shared_ptr<IndPoolApplyInfo> GetIndPoolApplyInfo(const std::wstring&) { return nullptr; }

  // Watch lists: the user's own groups (kind 0) and the one group with all their stocks (kind 1).
  bool GetAllSelfGroupName(std::wstring& name, SELF_GROUP_TYPE kind);
  bool GetSelfGroups(std::vector<std::wstring>& groups, SELF_GROUP_TYPE kind);
  // Null for a group of that kind that the user does not have.
  std::shared_ptr<QVSelfSSInfo> GetSelfStockInfo(const std::wstring& group, SELF_GROUP_TYPE kind);

 private:
  void Send(std::shared_ptr<ParamReqInfo> request, HttpMethod method);
  void Announce(const ParamReqInfo* request, DataMgrSender sender);
  // Tells the failure sink of a failed exchange, calls the request's callback with the answer, and counts the
  // request as under way until then.
  Transport::Completion CompletionOf(std::shared_ptr<ParamReqInfo> request);

  // Requests sent and not yet answered, and the failure sink. Shared with their completions, which may still run
  // after this object is gone when its last holder lets it go inside a callback.
  struct UnderWay;

  std::shared_ptr<UnderWay> under_way_;
  std::unique_ptr<Transport> transport_;
  std::mutex mutex_;
  std::vector<std::pair<QVManagerType, QVDataMgrObject*>> observers_;
  std::map<std::string, SyncHandler> sync_handlers_;
  DataArrivalSink sink_;
  ExchangeObserver exchange_observer_;
  ExDataMessage send_ex_data_message_;
  ExDataMessage post_ex_data_message_;
  BroadcastCommand send_broadcast_command_;
  BroadcastCommand post_broadcast_command_;
};

}  // namespace zel
