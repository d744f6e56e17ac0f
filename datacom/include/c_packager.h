// A parsed response on its way to the window that asked: reference-counted, handed to the host's environment,
// which gives the window an LPARAM for it. AddRef and Release from any thread; the response belongs to whoever
// holds the last reference.
#pragma once

#include "platform/com/c_unknown.h"

namespace zel {

template <class Resp>
class CPackager : public CUnknown {
 public:
  ~CPackager() override = default;

  Resp response{};
};

}  // namespace zel
