// The plug-in functions of the data component, exported under their plain names. The host's thread.
#pragma once

#include <cstdint>

#include "platform/com/unknown.h"

namespace zel {

// Compared as text, exactly.
inline constexpr wchar_t kDataComClassId[] = L"{D9B6E3D6-9E6D-46C4-B302-91519E4E72B9}";

extern "C" {

// Both take and drop the host's global environment; always 0.
int32_t Init();
int32_t Release();

// Creates the class object (holding one reference for the caller) and brings the dispatcher up. E_FAIL for a
// null `out`, an `out` that already holds an object, a missing or different class identifier, or no memory.
HRESULT GetClassObject(IUnknown** out, const wchar_t* class_id);

// A constant text for the host's status codes 0 to 3; the empty text for any other code.
const wchar_t* GetErrorDesc(int32_t code);

}  // extern "C"

}  // namespace zel
