/*
 * Builds two JSON fragments by joining strings: a code array whose entries are encoded as JSON
 * strings, and a max/min object that leaves out NaN bounds.
 */
#include "datacom/pools/multi_screen_query_text.h"

#include <json/json.h>

#include <cmath>

#include "datacom/kit/interface_request.h"
#include "datacom/kit/shared_text.h"

namespace zel {

std::string CodeArrayText(const std::vector<std::wstring>& codes) {
  std::string text = "[";
  for (size_t i = 0; i < codes.size(); ++i) {
    if (i > 0) text += ", ";
    text += "{\"code\": " + JsonBodyText(Json::Value(EncodeUtf8(codes[i]))) + "}";
  }
  return text + "]";
}

std::optional<std::string> PlateHotRangeText(double min, double max) {
  bool has_min = !std::isnan(min);
  bool has_max = !std::isnan(max);
  if (!has_min && !has_max) return std::nullopt;
  std::string text = "{";
  if (has_max) text += "\"max\": " + FixedSixDecimals(max);
  // The separator appears only when both bounds print, so max 2 alone gives {"max": 2.000000}.
  if (has_max && has_min) text += ", ";
  if (has_min) text += "\"min\": " + FixedSixDecimals(min);
  return text + "}";
}

}  // namespace zel
