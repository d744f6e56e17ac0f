// The double that marks a value an answer did not give: a quiet NaN with the sign bit set, in every double field of
// the records shared with the host. A constant; any thread.
#pragma once

#include <bit>
#include <cstdint>

namespace zel {

inline constexpr double kMissingDouble = std::bit_cast<double>(uint64_t{0xFFF8000000000000});

}  // namespace zel
