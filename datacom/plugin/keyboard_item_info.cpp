/*
 * Builds keyboard items from optional C strings and numbers and holds one counted reference on
 * their IUnknown object: the constructors that store it add a reference or take over the source's,
 * the assignments trade references, and the destructor releases the one held.
 */
#include "datacom/include/keyboard_item_info.h"

#include <utility>

namespace zel {

namespace {

std::wstring TextOrEmpty(const wchar_t* text) { return text ? std::wstring(text) : std::wstring(); }

}  // namespace

KeyboardItemInfo::KeyboardItemInfo() = default;

// A null text becomes an empty string; first_number is cut to 16 bits, so 70000 is stored as 4464.
KeyboardItemInfo::KeyboardItemInfo(const wchar_t* first_text, const wchar_t* second_text, const wchar_t* third_text,
                                   const int32_t& first_number, const int32_t& second_number, IUnknown* object,
                                   const uint32_t& third_number)
    : KeyboardItemInfoBase{TextOrEmpty(first_text),
                           TextOrEmpty(second_text),
                           TextOrEmpty(third_text),
                           static_cast<uint16_t>(first_number),
                           second_number,
                           third_number,
                           0xFF},
      object(object) {
  if (object) object->AddRef();
}

KeyboardItemInfo::KeyboardItemInfo(const KeyboardItemInfoBase& base) : KeyboardItemInfoBase(base) {}

KeyboardItemInfo::KeyboardItemInfo(const KeyboardItemInfo& other)
    : KeyboardItemInfoBase(other), fourthNumber(other.fourthNumber), object(other.object) {
  if (object) object->AddRef();
}

// Takes over the source's reference without AddRef and leaves the source null, so its destructor
// releases nothing.
KeyboardItemInfo::KeyboardItemInfo(KeyboardItemInfo&& other) noexcept
    : KeyboardItemInfoBase(other), fourthNumber(other.fourthNumber), object(std::exchange(other.object, nullptr)) {}

KeyboardItemInfo& KeyboardItemInfo::operator=(const KeyboardItemInfo& other) {
  KeyboardItemInfoBase::operator=(other);
  fourthNumber = other.fourthNumber;
  if (object != other.object) {
    // The new reference first: the old object may be the last holder of the new one.
    if (other.object) other.object->AddRef();
    if (object) object->Release();
    object = other.object;
  }
  return *this;
}

KeyboardItemInfo& KeyboardItemInfo::operator=(KeyboardItemInfo&& other) noexcept {
  KeyboardItemInfoBase::operator=(other);
  fourthNumber = other.fourthNumber;
  if (object != other.object) {
    // The old reference goes before the source's is taken over; the source is left null, as in the
    // move constructor.
    if (object) object->Release();
    object = std::exchange(other.object, nullptr);
  }
  return *this;
}

KeyboardItemInfo::~KeyboardItemInfo() {
  if (object) object->Release();
}

}  // namespace zel
