// The classes of the short seat labels of the top-seats daily list: which side of the trade a label speaks of.
// Constants and a pure function; any thread.
#pragma once

#include <string_view>

#include "datacom/include/qv_top_seats_records.h"

namespace zel {

struct SeatLabel {
  std::wstring_view text;
  SeatLabelClass labelClass;
};

inline constexpr SeatLabel kSeatLabels[] = {
    {L"游资卖", kSeatLabelSell},  {L"席位卖", kSeatLabelSell},  {L"游资买", kSeatLabelBuy},
    {L"席位买", kSeatLabelBuy},   {L"巨买", kSeatLabelBuy},     {L"爆买", kSeatLabelBuy},
    {L"独大", kSeatLabelBuy},     {L"机构超买", kSeatLabelBuy}, {L"机构强买", kSeatLabelBuy},
    {L"机构弱买", kSeatLabelBuy}, {L"控盘", kSeatLabelBuy},     {L"3日", kSeatLabelBuy},
    {L"连买", kSeatLabelBuy},     {L"席位合力", kSeatLabelBuy},
};

// The class of a label that equals a known one exactly (no blanks trimmed, ASCII "3" only); kSeatLabelUnknown
// for any other text.
constexpr SeatLabelClass ClassifySeatLabel(std::wstring_view label) {
  for (const SeatLabel& known : kSeatLabels) {
    if (known.text == label) return known.labelClass;
  }
  return kSeatLabelUnknown;
}

}  // namespace zel
