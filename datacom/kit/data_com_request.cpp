#include "datacom/kit/data_com_request.h"

#include <cstring>

#include "host/datamgr/c_data_com_fun.h"

namespace zel {

void StoreAnswer(CacheMode mode, const std::wstring& key, const char* body, uint32_t length) {
  if (mode == CacheInternal) CDataComFun::SetInternalData(key, body, length);
  if (mode == CacheUser) CDataComFun::SetUserData(key, body, length);
}

bool CacheAndParseAnswer(CacheMode mode, const std::wstring& key, const char* body, uint32_t length,
                         Json::Value& root) {
  if (!body || length == 0) return false;
  StoreAnswer(mode, key, body, length);
  const void* nul = std::memchr(body, 0, length);
  const char* end = nul ? static_cast<const char*>(nul) : body + length;
  Json::Reader reader;
  // Comments are skipped as before but not kept: no parser reads them, and a long one would be copied whole.
  return reader.parse(body, end, root, /*collectComments=*/false);
}

}  // namespace zel
