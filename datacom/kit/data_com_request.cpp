/*
 * Stores a raw answer in the store that the cache mode names, and parses it as JSON for a typed
 * request's completion.
 */
#include "datacom/kit/data_com_request.h"

#include <cstring>

#include "datacom/kit/answer_text.h"
#include "host/datamgr/c_data_com_fun.h"

namespace zel {

void StoreAnswer(CacheMode mode, const std::wstring& key, const char* body, uint32_t length) {
  // CacheNone matches neither branch, so nothing is stored.
  if (mode == CacheMode::CacheInternal) CDataComFun::SetInternalData(key, body, length);
  if (mode == CacheMode::CacheUser) CDataComFun::SetUserData(key, body, length);
}

bool CacheAndParseAnswer(CacheMode mode, const std::wstring& key, const char* body, uint32_t length, Json::Value& root,
                         std::string& not_json) {
  if (!body || length == 0) return false;
  StoreAnswer(mode, key, body, length);
  // The store keeps all `length` bytes, but the parse stops at the first NUL.
  const void* nul = std::memchr(body, 0, length);
  const char* end = nul ? static_cast<const char*>(nul) : body + length;
  return ParseAnswerText(std::string_view(body, static_cast<size_t>(end - body)), root, &not_json);
}

}  // namespace zel
