// The host's condition-attribute record of its screener: two words. Defined by the plug-in for the host, which
// uses it; one thread at a time per record.
#pragma once

#include <cstdint>

namespace zel {

struct QVSiftConditionAttrList {
  QVSiftConditionAttrList();
  QVSiftConditionAttrList(const QVSiftConditionAttrList&) = default;
  QVSiftConditionAttrList& operator=(const QVSiftConditionAttrList& other);

  uint32_t firstWord;
  uint32_t secondWord;
};

}  // namespace zel
