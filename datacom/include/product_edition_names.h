// The names of the host's product editions, built once while the plug-in loads and read by the host. Any thread.
#pragma once

#include <array>
#include <cstddef>

namespace zel {

inline constexpr size_t kProductEditionCount = 10;

// Entry i is the bare name of the edition of value i + 1 ("Product_Mevo_Vok" first).
const std::array<const char*, kProductEditionCount>& ProductEditionNames();

}  // namespace zel
