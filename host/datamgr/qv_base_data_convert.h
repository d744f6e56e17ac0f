// Conversions between market names in answers and requests and the host's numeric market codes, from the
// market table of the host's profile. Any thread.
#pragma once

#include <cstdint>
#include <string>

namespace zel {

class QVBaseDataConvert {
 public:
  // 0 for a name the host does not know.
  static uint32_t ConvertMarketNameToCode(const std::string& name);
  // Empty for a code the host does not know.
  static std::string ConvertCodeToMarketName(uint32_t code);
  // The market text of a stock for interfaces that expect the host's request form; empty for an unknown market.
  static std::string LocalToHttpMarket(uint32_t code, const std::string& stock_code);
};

}  // namespace zel
