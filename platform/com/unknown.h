// The reference-counted object interface that plug-ins and their host hand each other, with its result codes
// and interface identifiers. Any thread.
#pragma once

#include <cstdint>

namespace zel {

using HRESULT = int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);

// A 16-byte interface identifier; two are equal when all 16 bytes are.
struct IID {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];

  friend bool operator==(const IID&, const IID&) = default;
};

// {00000000-0000-0000-C000-000000000046}
inline constexpr IID IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

class IUnknown {
 public:
  // On success stores the object with one more reference in `object`.
  virtual HRESULT QueryInterface(const IID& iid, void** object) = 0;
  // Both return the new count.
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

 protected:
  // Objects are freed by their last Release, never deleted through the interface.
  ~IUnknown() = default;
};

}  // namespace zel
