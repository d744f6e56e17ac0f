/*
 * Builds one JSON trace line per exchange from the request's fields. It masks the user's token
 * everywhere and the address's credentials. The printer's observer writes each line under a mutex
 * that all copies of the observer share.
 */
#include "host/program/exchange_trace.h"

#include <json/json.h>

#include <iostream>
#include <memory>
#include <mutex>

#include "datacom/kit/data_com_request.h"
#include "host/datamgr/qv_base_data.h"
#include "host/datamgr/terminal_text.h"
#include "platform/text/masked_credentials.h"
#include "platform/text/wide_text.h"

namespace zel {

namespace {

constexpr char kTokenShown[] = "<token>";

const char* SenderName(DataMgrSender sender) {
  switch (sender) {
    case DataMgrSender::kGet:
      return "GET";
    case DataMgrSender::kGetSync:
      return "synchronous GET";
    case DataMgrSender::kPost:
      return "POST";
    case DataMgrSender::kPostInfoCenter:
      return "information-centre POST";
  }
  // Reached only with a value outside the enumerators; the sender then shows as an empty JSON
  // string.
  return "";
}

// `text` with every occurrence of the user's token replaced, so that the trace never shows a credential.
std::string Masked(std::string text, const std::string& token) {
  // An empty token would match at every position, so without a signed-in token nothing is masked.
  if (token.empty()) return text;
  // The search resumes past the inserted "<token>" (sizeof counts its terminating zero, hence the
  // minus one), so a token that occurs inside the replacement is never matched again; for token
  // "ab" in "xaby" the text becomes "x<token>y" and the next search starts at 1+7=8.
  for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + sizeof(kTokenShown) - 1)) {
    text.replace(at, token.size(), kTokenShown);
  }
  return text;
}

// One JSON value, compact.
std::string Compact(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, value);
}

}  // namespace

std::string ExchangeTraceLine(const ParamReqInfo& request, DataMgrSender sender) {
  // The token is read once, so every field of the line is masked against the same value.
  const std::string token = QVBaseData::GetUserToken();
  Json::Value params(Json::arrayValue);
  for (const auto& [key, value] : request.params) {
    Json::Value pair(Json::arrayValue);
    pair.append(Masked(key, token));
    pair.append(Masked(value, token));
    params.append(pair);
  }
  // Every typed request, whatever the records of the form its handler chose.
  const auto* settings = dynamic_cast<const DataComSettings*>(&request);
  // Written member by member, so that the members keep the order in which a reader expects them.
  std::string line = "exchange: {\"type\":" + std::to_string(request.requestType);
  line += ",\"sender\":" + Compact(SenderName(sender));
  line += ",\"url\":" + Compact(MaskedCredentials(Masked(request.url, token)));
  line += ",\"params\":" + Compact(params);
  line += ",\"body\":" + Compact(Masked(request.body, token));
  line += ",\"firstOption\":" + std::to_string(request.firstOption);
  line += ",\"secondOption\":" + std::to_string(request.secondOption);
  line += ",\"notify\":" + (settings ? std::to_string(static_cast<int32_t>(settings->notifyMode)) : "null");
  line += ",\"cacheMode\":" + (settings ? std::to_string(static_cast<int32_t>(settings->cacheMode)) : "null");
  line += ",\"cacheKey\":" + (settings ? Compact(Masked(WideToUtf8(settings->cacheKey), token)) : "null");
  // The terminal treatment is applied once, to the finished line, so keys and values alike pass
  // through it.
  return TerminalJson(line + "}");
}

ExchangeObserver ExchangeTracePrinter() {
  auto mutex = std::make_shared<std::mutex>();
  return [mutex](const ParamReqInfo& request, DataMgrSender sender) {
    // The line is built before locking, so only the write itself is serialised between threads.
    const std::string line = ExchangeTraceLine(request, sender) + "\n";
    std::lock_guard lock(*mutex);
    std::cout << line << std::flush;
  };
}

}  // namespace zel
