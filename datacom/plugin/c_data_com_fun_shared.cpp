// The members of the host's CDataComFun that the plug-in defines; the host's library defines the others.
#include "host/datamgr/c_data_com_fun.h"

namespace zel {

namespace {

constexpr double kZeroBound = 0.00001;

}  // namespace

CDataComFun& CDataComFun::operator=(const CDataComFun&) { return *this; }

bool CDataComFun::IsQiQuan(uint8_t kind) { return kind == 203 || kind == 11 || kind == 204; }

bool CDataComFun::IsZeroValue(double value) { return value > -kZeroBound && value < kZeroBound; }

bool CDataComFun::IsPositive(double value) { return value >= kZeroBound; }

bool CDataComFun::IsNegative(double value) { return value <= -kZeroBound; }

float CDataComFun::CalcZhangDie(float value, float base, int32_t decimals) {
  return SiSheWuRuFloatValue(value, decimals) - SiSheWuRuFloatValue(base, decimals);
}

}  // namespace zel
