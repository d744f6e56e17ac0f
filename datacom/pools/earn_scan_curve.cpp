/*
 * Each array element becomes a point whose tradingDay and cumulativeReturns are read by name
 * through the field table.
 */
#include "datacom/pools/earn_scan_curve.h"

#include "datacom/kit/answer_reading.h"

namespace zel {

namespace {

// A row added here is read into every point.
constexpr MemberField<QVEarnScanCurvePoint> kPointFields[] = {
    {"tradingDay", &QVEarnScanCurvePoint::tradingDay},
    {"cumulativeReturns", &QVEarnScanCurvePoint::cumulativeReturns},
};

}  // namespace

void ReadEarnScanCurve(const Json::Value& member, std::vector<QVEarnScanCurvePoint>& curve) {
  FillByPosition(member, curve, [](const Json::Value& element, QVEarnScanCurvePoint& point) {
    ReadFields(element, point, kPointFields);
  });
}

}  // namespace zel
