#include "datacom/include/data_com_exports.h"

#include <cwchar>
#include <new>

#include "datacom/include/data_com_manager.h"
#include "datacom/plugin/qv_business_manager.h"
#include "host/environment/c_global_env.h"

namespace zel {

namespace {

constexpr const wchar_t* kErrorTexts[] = {L"成功", L"失败", L"网络连接已经断开", L"等待服务端返回超时"};

// The host's use of the library opens and closes with a look at its environment; nothing more is needed here.
void TouchGlobalEnv() {
  try {
    CGlobalEnv::GetGlobalEnv();
  } catch (...) {
  }
}

}  // namespace

extern "C" {

int32_t Init() {
  TouchGlobalEnv();
  return 0;
}

int32_t Release() {
  TouchGlobalEnv();
  return 0;
}

HRESULT GetClassObject(IUnknown** out, const wchar_t* class_id) {
  if (!out || *out || !class_id || std::wcscmp(class_id, kDataComClassId) != 0) return E_FAIL;
  auto* manager = new (std::nothrow) DataComManager();
  if (!manager) {
    *out = nullptr;
    return E_FAIL;
  }
  try {
    QVBusinessManager::GetInstance().Init();
  } catch (...) {
    // Only memory can run out here; the host hears of it as of a failed allocation.
    delete manager;
    *out = nullptr;
    return E_FAIL;
  }
  *out = manager;
  manager->AddRef();
  return S_OK;
}

const wchar_t* GetErrorDesc(int32_t code) {
  if (code < 0 || code >= static_cast<int32_t>(std::size(kErrorTexts))) return L"";
  return kErrorTexts[code];
}

}  // extern "C"

}  // namespace zel
