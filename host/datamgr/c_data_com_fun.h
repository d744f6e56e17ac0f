// The host's functions that the data component shares: stores of raw answers, the rounding of displayed values,
// and the value tests and change that the plug-in defines for the host (datacom/plugin/c_data_com_fun_shared.cpp).
// Any thread.
#pragma once

#include <cstdint>
#include <string>

namespace zel {

class CDataComFun {
 public:
  CDataComFun() = default;
  CDataComFun(const CDataComFun&) = default;
  // Copies nothing: the class has no data.
  CDataComFun& operator=(const CDataComFun& other);

  // Keep `length` bytes under `key` in the host's own store, or in the signed-in user's: taken at once (the body
  // of the answer being delivered without a copy) and written on the store's own thread (store_writer.h). False when
  // the host keeps no data folder, nobody is signed in (user store) or `key` cannot name an entry.
  static bool SetInternalData(const std::wstring& key, const char* data, uint32_t length);
  static bool SetUserData(const std::wstring& key, const char* data, uint32_t length);
  // What SetInternalData kept last under `key`, written yet or not; false when there is nothing.
  static bool GetInternalData(const std::wstring& key, std::string& data);

  // `value` rounded half away from zero to `decimals` places (0 to 9), as its shortest decimal form shows it:
  // 2.675f becomes 2.68f. Other counts of places leave the value as it is.
  static float SiSheWuRuFloatValue(float value, int32_t decimals);

  // Defined by the plug-in. Option kinds: 203, 11 and 204.
  static bool IsQiQuan(uint8_t kind);
  // Against 0.00001, bounds exact: zero strictly inside, positive and negative from the bound on; NaN is none.
  static bool IsZeroValue(double value);
  static bool IsPositive(double value);
  static bool IsNegative(double value);
  // The change from `base` to `value`, each first rounded to `decimals` places.
  static float CalcZhangDie(float value, float base, int32_t decimals);
};

}  // namespace zel
