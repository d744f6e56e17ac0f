// The reference-counted base of every object handed across a plug-in boundary, with an optional wide name.
// AddRef and Release from any thread; GetName and SetName from one thread at a time.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/com/unknown.h"

namespace zel {

// Implements IUnknown over an atomic count. Objects are created with `new`, start at count 0, and are freed by
// the Release that brings the count back to 0.
template <class Interface>
class CUnknownTmp : public Interface {
 public:
  CUnknownTmp() = default;
  // A copy is a new object: nobody holds it yet, so it starts at count 0 whatever the source's count.
  CUnknownTmp(const CUnknownTmp&) : Interface() {}
  // The target keeps its own holders and count.
  CUnknownTmp& operator=(const CUnknownTmp&) { return *this; }

  // Answers only IID_IUnknown; any other identifier (or no place to store the object) gives E_FAIL and
  // leaves `object` as it was.
  HRESULT QueryInterface(const IID& iid, void** object) override;
  uint32_t AddRef() override;
  uint32_t Release() override;
  virtual ~CUnknownTmp() = default;
  // QueryInterface for IUnknown without the identifier.
  virtual HRESULT GetUnknown(IUnknown** object);

 private:
  std::atomic<int32_t> count_{0};
};

extern template class CUnknownTmp<IUnknown>;

class CUnknown : public CUnknownTmp<IUnknown> {
 public:
  CUnknown() = default;
  // Copies own their name text.
  CUnknown(const CUnknown& other);
  CUnknown& operator=(const CUnknown& other);

  // The stored name itself, or null; valid until the next SetName or the object's end.
  virtual const wchar_t* GetName();
  // Stores a copy of `name`. A null name or the name already stored changes nothing. Always returns 1.
  virtual int32_t SetName(const wchar_t* name);

 private:
  std::unique_ptr<wchar_t[]> name_;
};

}  // namespace zel
