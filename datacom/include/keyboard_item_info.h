// The host's keyboard-search item: three texts, four numbers, a flag byte and an object the item holds one
// reference to. Defined by the plug-in for the host, which uses it; one thread at a time per item.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/unknown.h"

namespace zel {

// The item without its fourth number and object.
struct KeyboardItemInfoBase {
  std::wstring firstText;
  std::wstring secondText;
  std::wstring thirdText;
  uint16_t firstNumber = 0xFFFF;
  int32_t secondNumber = -1;
  uint32_t thirdNumber = 0xFFFFFFFF;
  uint8_t flag = 0xFF;
};

struct KeyboardItemInfo : KeyboardItemInfoBase {
  KeyboardItemInfo();
  // A null text is empty; the first number keeps its low 16 bits; `object` gets a reference when not null.
  KeyboardItemInfo(const wchar_t* first_text, const wchar_t* second_text, const wchar_t* third_text,
                   const int32_t& first_number, const int32_t& second_number, IUnknown* object,
                   const uint32_t& third_number);
  // Without fourth number and object.
  explicit KeyboardItemInfo(const KeyboardItemInfoBase& base);
  // The copy holds its own reference to the object.
  KeyboardItemInfo(const KeyboardItemInfo& other);
  // Takes the source's reference over.
  KeyboardItemInfo(KeyboardItemInfo&& other) noexcept;
  KeyboardItemInfo& operator=(const KeyboardItemInfo& other);
  KeyboardItemInfo& operator=(KeyboardItemInfo&& other) noexcept;
  ~KeyboardItemInfo();

  uint32_t fourthNumber = 0;
  IUnknown* object = nullptr;
};

}  // namespace zel
