// The host's functions that the data component shares: stores of raw answers, and the rounding of displayed
// values. Any thread.
#pragma once

#include <cstdint>
#include <string>

namespace zel {

class CDataComFun {
 public:
  // Keep `length` bytes under `key` in the host's own store, or in the signed-in user's: copied at once and
  // written on the store's own thread (store_writer.h). False when the host keeps no data folder, nobody is signed
  // in (user store) or `key` cannot name an entry.
  static bool SetInternalData(const std::wstring& key, const char* data, uint32_t length);
  static bool SetUserData(const std::wstring& key, const char* data, uint32_t length);
  // What SetInternalData kept last under `key`, written yet or not; false when there is nothing.
  static bool GetInternalData(const std::wstring& key, std::string& data);

  // `value` rounded half away from zero to `decimals` places (0 to 9), as its shortest decimal form shows it:
  // 2.675f becomes 2.68f. Other counts of places leave the value as it is.
  static float SiSheWuRuFloatValue(float value, int32_t decimals);
};

}  // namespace zel
