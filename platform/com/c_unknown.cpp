/*
 * Implements the reference counting, the IUnknown query and the owned wide name. The template is
 * instantiated here for IUnknown.
 */
#include "platform/com/c_unknown.h"

#include <cwchar>

namespace zel {

namespace {

// A null name stays null; length + 1 copies the terminating zero too.
std::unique_ptr<wchar_t[]> CopyName(const wchar_t* name) {
  if (!name) return nullptr;
  size_t length = std::wcslen(name);
  auto copy = std::make_unique<wchar_t[]>(length + 1);
  std::wmemcpy(copy.get(), name, length + 1);
  return copy;
}

}  // namespace

template <class Interface>
HRESULT CUnknownTmp<Interface>::QueryInterface(const IID& iid, void** object) {
  if (!object || iid != IID_IUnknown) return E_FAIL;
  // The reference handed out through `object` is counted before the object is stored.
  AddRef();
  *object = static_cast<IUnknown*>(this);
  return S_OK;
}

template <class Interface>
uint32_t CUnknownTmp<Interface>::AddRef() {
  // fetch_add returns the old count, so adding one gives the new count: 0 becomes 1.
  return static_cast<uint32_t>(count_.fetch_add(1) + 1);
}

template <class Interface>
uint32_t CUnknownTmp<Interface>::Release() {
  int32_t count = count_.fetch_sub(1) - 1;
  // The Release that takes the count from 1 to 0 frees the object. The local `count` is returned
  // because the member is gone by then.
  if (count == 0) delete this;
  return static_cast<uint32_t>(count);
}

template <class Interface>
HRESULT CUnknownTmp<Interface>::GetUnknown(IUnknown** object) {
  if (!object) return E_FAIL;
  AddRef();
  *object = static_cast<IUnknown*>(this);
  return S_OK;
}

template class CUnknownTmp<IUnknown>;

// The base copy starts the new object at count 0, and the name gets a buffer of its own.
CUnknown::CUnknown(const CUnknown& other) : CUnknownTmp(other), name_(CopyName(other.name_.get())) {}

CUnknown& CUnknown::operator=(const CUnknown& other) {
  if (this != &other) {
    CUnknownTmp::operator=(other);
    name_ = CopyName(other.name_.get());
  }
  return *this;
}

const wchar_t* CUnknown::GetName() { return name_.get(); }

int32_t CUnknown::SetName(const wchar_t* name) {
  if (!name) return 1;
  // Same text: nothing is replaced, so a pointer from an earlier GetName stays valid.
  if (name_ && std::wcscmp(name_.get(), name) == 0) return 1;
  // Copied before the old name goes, so a text that points into it is still whole.
  name_ = CopyName(name);
  return 1;
}

}  // namespace zel
