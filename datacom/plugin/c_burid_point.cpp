/*
 * Copy assignment of CBuridPoint copies no member and returns the target as it was.
 */
#include "datacom/include/c_burid_point.h"

namespace zel {

CBuridPoint& CBuridPoint::operator=(const CBuridPoint&) { return *this; }

}  // namespace zel
