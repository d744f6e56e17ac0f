// A typed interface request: the handler fills it on the host's dispatching thread and sends it; the host's data
// manager calls its completion once, on any thread, which caches the answer, parses it, lets the manager's parser
// fill the typed response and notifies the window that asked. Managers do not make it themselves: a handler calls
// SendInterfaceRequest (interface_request.h) and a parser calls ParseAnswer (answer_opening.h), as the earnings
// scan does:
//
//   void QVEarnScanMgr::OnIndexRequest(QvRequest* source) {
//     SendInterfaceRequest(source, &ParseIndex, {kModule, "index"}, [](QVEarnScanIndexRequest& asked) {
//       return QueryParams{{"timePeriod", asked.timePeriod}};
//     });
//   }
//
//   void QVEarnScanMgr::ParseIndex(std::shared_ptr<QVEarnScanIndexRequest>& request, QVEarnScanIndexResponse& response,
//                                  const Json::Value& root) {
//     ParseAnswer(request, response, root, kDataObject);
//   }
//
// The call is {module, name, method, notify, needsUser}; left out, the last three are SendMethod::kGet,
// NotifyMode::NotifyPackaged and false. The course advert's close request is the one that differs:
// {.module = kModule, .name = "close", .notify = NotifyMode::NotifyDirect}.
#pragma once

#include <json/json.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <type_traits>

#include "datacom/include/c_packager.h"
#include "datacom/include/qv_data_com_records.h"
#include "datacom/kit/answer_budget.h"
#include "datacom/kit/answer_text.h"
#include "datacom/kit/data_com_notify.h"
#include "host/datamgr/param_req_info.h"
#include "host/datamgr/qv_request.h"
#include "platform/com/com_ptr.h"

namespace zel {

// Where the raw answer is kept before it is parsed.
enum class CacheMode : int32_t {
  CacheNone = 0,
  // The host's internal data store.
  CacheInternal = 1,
  // The signed-in user's data store.
  CacheUser = 2,
};

// When the raw answer is kept.
enum class CacheWhen {
  // Before it is parsed, whatever it holds.
  kAlways,
  // Only once it parsed as JSON, the parser read it without an error and it is an answer that the parser reads
  // (the request's `keptAnswer`), so that an answer that cannot be read never replaces a good one.
  kReadWhole,
};

// What is kept of an answer that its parser read whole, from its root: nothing when it is no answer that the parser
// reads (a server's failure), else the text kept in place of the body, which holds what the parser reads.
using KeptAnswer = std::optional<std::string> (*)(const Json::Value& root);

// How the window hears of the answer: the response in a package, or only the code of a plain response as the
// LPARAM. Any other value leaves the request without a completion.
enum class NotifyMode : int32_t {
  NotifyPackaged = 0,
  NotifyDirect = 1,
  // Also the direct completion; no request uses it.
  NotifyDirectAlternate = 2,
};

// Keeps the whole body under `key` in the store that `mode` names.
void StoreAnswer(CacheMode mode, const std::wstring& key, const char* body, uint32_t length);

// Keeps the whole body under `key` in the store that `mode` names, then parses the text up to the body's first NUL
// into `root` within the open budget (ParseAnswerText). False when there is no body, or it is not JSON, which
// `not_json` then says. Storing may throw, and so may the parse: AnswerRefused, ParseOutOfMemory.
bool CacheAndParseAnswer(CacheMode mode, const std::wstring& key, const char* body, uint32_t length, Json::Value& root,
                         std::string& not_json);

// What every typed request holds beyond the host's record, whatever its records, so that whoever traces an
// exchange reads it without knowing the types.
struct DataComSettings {
  CacheMode cacheMode = CacheMode::CacheNone;
  std::wstring cacheKey;
  CacheWhen cacheWhen = CacheWhen::kAlways;
  // With kReadWhole: what is kept; none keeps the body of any answer that was read whole.
  KeptAnswer keptAnswer = nullptr;
  // As the constructor was given it.
  NotifyMode notifyMode = NotifyMode::NotifyPackaged;
};

template <class Req, class Resp>
class DataComRequest : public ParamReqInfo, public DataComSettings {
 public:
  using ResponseParser = std::function<void(std::shared_ptr<Req>& request, Resp& response, const Json::Value& root)>;

  // Without `source` the request has neither a typed request nor a completion. Otherwise it takes the window's
  // words of `source` and a copy of its parameter block (the defaults when it has none).
  DataComRequest(ResponseParser parser, const QvRequest* source, NotifyMode mode) : parser(std::move(parser)) {
    notifyMode = mode;
    if (!source) return;
    hostWord1 = source->hostWord1;
    hostWord2 = source->hostWord2;
    window = source->window;
    hostWord3 = source->hostWord3;
    message = source->message;
    requestType = source->requestType;
    hostWord4 = source->hostWord4;
    request = source->parameters ? std::make_shared<Req>(*static_cast<const Req*>(source->parameters))
                                 : std::make_shared<Req>();
    if (mode == NotifyMode::NotifyPackaged) {
      callback = [this](std::shared_ptr<ReqInfo> self, const char* body, uint32_t length) {
        OnResponse(std::move(self), body, length);
      };
    } else if (mode == NotifyMode::NotifyDirect || mode == NotifyMode::NotifyDirectAlternate) {
      callback = [this](std::shared_ptr<ReqInfo> self, const char* body, uint32_t length) {
        OnResponseDirect(std::move(self), body, length);
      };
    }
  }
  // The completion is bound to this very object.
  DataComRequest(const DataComRequest&) = delete;
  DataComRequest& operator=(const DataComRequest&) = delete;

  // The packaged completion: the window receives the response in a CPackager, exactly once, whatever the body.
  void OnResponse(std::shared_ptr<ReqInfo> self, const char* body, uint32_t length) {
    if (!self) return;
    ComPtr<CPackager<Resp>> package(new CPackager<Resp>());
    Fill(package->response, body, length);
    NotifyPackagedData(package.get(), std::move(self));
  }

  // The direct completion: the window receives the code of a plain response as the LPARAM, 0 for other types.
  void OnResponseDirect(std::shared_ptr<ReqInfo> self, const char* body, uint32_t length) {
    if (!self) return;
    Resp response{};
    Fill(response, body, length);
    intptr_t lparam = 0;
    if constexpr (std::is_same_v<Resp, QVDataComResponse>) lparam = response.code;
    NotifyDataArrival(lparam, std::move(self));
  }

  std::shared_ptr<Req> request;
  ResponseParser parser;

 private:
  void Fill(Resp& response, const char* body, uint32_t length) {
    try {
      // Open before the parse: the tree is charged to it as well as the records.
      AnswerBudget budget(length);
      Json::Value root;
      bool after_reading = cacheWhen == CacheWhen::kReadWhole;
      std::string not_json;
      if (!CacheAndParseAnswer(after_reading ? CacheMode::CacheNone : cacheMode, cacheKey, body, length, root,
                               not_json)) {
        // A body cut short where nothing marks its end (no length, the server's close) reads as no JSON.
        if (!not_json.empty()) ReportFailedAnswer(*this, not_json);
        return;
      }
      std::shared_ptr<Req> asked = request;
      parser(asked, response, root);
      if (after_reading) Keep(root, body, length);
    } catch (const AnswerRefused& refused) {
      // A tree or records that would outgrow the answer's budget, or find no room, are none at all: the window gets
      // the defaults.
      response = Resp{};
      ReportFailedAnswer(*this, refused.what());
    } catch (const ParseOutOfMemory& failed) {
      // Nothing was read: the window gets the defaults.
      ReportFailedAnswer(*this, failed.what());
    } catch (const std::bad_alloc& failed) {
      // The records filled so far stay, with their counts: the window gets what there is, the host hears why.
      ReportFailedAnswer(*this, std::string("out of memory for its records: ") + failed.what());
    } catch (...) {
      // An answer that breaks the cache or the parser still reaches the window, with what was filled so far.
    }
  }

  void Keep(const Json::Value& root, const char* body, uint32_t length) {
    if (!keptAnswer) {
      StoreAnswer(cacheMode, cacheKey, body, length);
    } else if (std::optional<std::string> kept = keptAnswer(root)) {
      StoreAnswer(cacheMode, cacheKey, kept->data(), static_cast<uint32_t>(kept->size()));
    }
  }
};

}  // namespace zel
