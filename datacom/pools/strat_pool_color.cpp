#include "datacom/pools/strat_pool_color.h"

#include <cstdint>
#include <stdexcept>

namespace zel {

namespace {

constexpr int kHexBase = 16;

}  // namespace

QVStratPoolColor ColorOfText(const std::string& text) {
  QVStratPoolColor color;
  try {
    // The leading "#" is never read.
    std::string red = text.substr(1, 2);
    std::string green = text.substr(3, 2);
    std::string blue = text.substr(5, 2);
    color.blue = static_cast<uint8_t>(std::stoi(blue, nullptr, kHexBase));
    color.green = static_cast<uint8_t>(std::stoi(green, nullptr, kHexBase));
    color.red = static_cast<uint8_t>(std::stoi(red, nullptr, kHexBase));
  } catch (const std::logic_error&) {
    // out_of_range for a piece beyond the text, invalid_argument for one without digits: this colour only.
  }
  return color;
}

}  // namespace zel
